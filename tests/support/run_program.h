// Runs another program (a real peer such as gammu or /usr/bin/python3) with an argument vector,
// no shell, and collects its output.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace revovu::test {

struct ProgramResult {
    int exitCode = -1;  // -1: did not start, was killed or ran out of time
    bool timedOut = false;
    std::string output;  // stdout and stderr together
};

ProgramResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace revovu::test
