#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

struct CommandResult {
    int exitCode = -1;    // when the program exited
    int signal = 0;       // when a signal ended it (SIGKILL after the time limit)
    bool timedOut = false;
    std::string out;
    std::string err;
    double seconds = 0;

    bool Exited() const { return signal == 0 && !timedOut; }
    // For failure messages: how it ended and what it said on stderr.
    std::string Describe() const;
};

// Runs a program (no shell) with stdin from /dev/null, its output collected, and kills it
// with SIGKILL once `limit` has passed, so a hang fails a test instead of blocking it.
// A file it writes past 1 GiB ends it with SIGXFSZ. The sanitizers' exit code is set to
// 86 in its environment, so a sanitizer report never passes for an ordinary exit code.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit = std::chrono::minutes(5));

// What a command printed, a line each, and one TAB-separated line's fields.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

} // namespace velmora::test
