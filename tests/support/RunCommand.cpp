/*
 * Runs a program in a forked child and reports how it ended, what it wrote and how long it took.
 * The paths and sanitizer options are prepared before the fork; the child redirects its streams to
 * temporary files, sets its limits and environment, and replaces itself with the program. The
 * parent polls until the child ends or its time is up, and reads and removes the files only after
 * the child has been reaped.
 */
#include "RunCommand.h"

#include "WholeFile.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

namespace {

// No file the programs under test write comes near this; one that would is cut short
// by SIGXFSZ instead of filling the disk (or memory, on tmpfs) until the time is up.
constexpr rlim_t MaxFileBytes = rlim_t{1} << 30;

// Keeps options already set and appends to them: "a=1" becomes "a=1:exitcode=86".
std::string WithExitCode(const char* variable)
{
    const char* existing = std::getenv(variable);
    std::string options = existing ? existing : "";
    if (!options.empty()) options += ':';
    return options + "exitcode=86";
}

} // namespace

std::string CommandResult::Describe() const
{
    // The timeout is tested first because a killed run also carries a signal.
    std::string text = timedOut ? "killed after " + std::to_string(seconds) + " s (a hang)"
                       : signal  ? "ended by signal " + std::to_string(signal)
                                 : "exit code " + std::to_string(exitCode);
    if (!err.empty()) text += "; stderr: " + err.substr(0, 2000);
    return text;
}

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit)
{
    static int runs = 0;
    // The process id and the counter keep the files of parallel test processes and successive runs
    // apart.
    const auto base = std::filesystem::temp_directory_path() /
                      ("velmora-run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    const std::string outPath = base.string() + ".out", errPath = base.string() + ".err";
    const std::string asan = WithExitCode("ASAN_OPTIONS"), ubsan = WithExitCode("UBSAN_OPTIONS");

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::dup2(in, 0);
        const rlimit fileSize{MaxFileBytes, MaxFileBytes};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ::setenv("UBSAN_OPTIONS", ubsan.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        // execv finds the end of the arguments by this null. If it fails, the child leaves with
        // 127, which the parent sees as an ordinary exit code.
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }

    CommandResult result;
    int status = 0;
    for (;;) {
        // Asked before the clock is checked, so a child that has already ended is not counted as a
        // hang.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (std::chrono::steady_clock::now() - start > limit) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // After a signal the exit code stays -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

} // namespace velmora::test
