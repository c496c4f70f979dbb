// A failed file operation: ends the program with "Runtime error N at PLACE".
#pragma once

#include <string>

namespace vexilo {

inline constexpr int ShortReadError = 100;
inline constexpr int ShortWriteError = 101;

struct RuntimeError {
    int code;           // errno, or 100 / 101 for a short read / write
    std::string place;  // the operation and the file, with the system's text
};

// The report line, without line end: "Runtime error N at PLACE".
std::string runtimeErrorReport(const RuntimeError& error);

}  // namespace vexilo
