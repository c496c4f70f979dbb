// A line on stderr for long jobs, only when someone is watching it.
#pragma once

#include <cstdint>
#include <string>

namespace vexilo {

class Progress {
public:
    Progress(std::string label, int64_t total);
    ~Progress() { finish(); }
    void step(int64_t done);
    void finish();

private:
    std::string label_;
    int64_t total_;
    bool active_;
    int shown_ = -1;
};

}  // namespace vexilo
