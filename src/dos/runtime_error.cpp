/*
 * Formats a RuntimeError as one line, its code in decimal.
 */
#include "dos/runtime_error.h"

namespace vexilo {

std::string runtimeErrorReport(const RuntimeError& error) {
    return "Runtime error " + std::to_string(error.code) + " at " + error.place;
}

}  // namespace vexilo
