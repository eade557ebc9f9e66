#pragma once

#include <string>
#include <vector>

namespace velmora::test {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell) and collects its output.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args);

} // namespace velmora::test
