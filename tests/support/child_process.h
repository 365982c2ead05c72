// Starting the processes of a test (the program under test, Xvfb, a window manager) and collecting a
// program's exit status and output.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mavo::testing {

struct SpawnOptions {
    // argv[0] is a path, or a name looked up in PATH.
    std::vector<std::string> argv;
    // "NAME=value" entries over the test's own environment.
    std::vector<std::string> environment;
    // Files for the standard output and error ("/dev/null" to discard); empty keeps the test's own.
    std::string standardOutput;
    std::string standardError;
    // Instead of a file: a descriptor of the test's as the program's standard output, or (with
    // closeStandardOutput) standard output closed, as `>&-` in a shell leaves it.
    int standardOutputFd = -1;
    bool closeStandardOutput = false;
    // A descriptor of the test's that the program gets as descriptor 3; every other one above 2 is
    // closed in the program.
    int passedFd = -1;
    // Sent to the program when the test program ends, even one that dies without running its
    // destructors, so that nothing it started outlives it. 0: none, for a caller that waits for
    // the program's end anyway and wants nothing between it and the program (a benchmark).
    int parentDeathSignal = SIGKILL;
};

// Starts a program with posix_spawn (nothing runs in the child between the fork and the exec, so it
// is safe while other threads of the test run) and returns its process id. Throws if it cannot.
pid_t spawnProcess(const SpawnOptions& options);

// The exit status of a program that spawnProcess started, once it has ended: waitForStatus waits
// for its end, endedStatus gives none while it runs. A death by signal gives 128 + the signal
// number.
int waitForStatus(pid_t pid);
std::optional<int> endedStatus(pid_t pid);

class ChildProcess {
public:
    // Starts argv[0] (a path) with extra environment entries ("NAME=value") over the test's own.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once the process has ended by itself within `seconds`; none if it is still
    // running then (it keeps running). A death by signal gives 128 + the signal number.
    std::optional<int> waitForExit(double seconds);
    bool running();
    pid_t pid() const { return pid_; }
    // Everything written so far to standard output / standard error.
    std::string standardOutput() const;
    std::string standardError() const;
    // Resident set size in kilobytes, from /proc.
    long residentKilobytes() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outPath_;
    std::string errPath_;
};

// A program run to its end: its exit status (-1 if it had not ended within the time given, when it
// is left running) and everything it wrote.
struct ProgramRun {
    int status = -1;
    std::string output;
    std::string errors;
};

// Runs argv[0] (a path) with extra environment entries and waits up to `seconds` for its end.
ProgramRun runProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment = {}, double seconds = 120);

// Runs argv[0] (a path) to its end with standard output on `descriptor`, one of the test's (closed,
// as `>&-` in a shell leaves it, if -1): its exit status and standard error.
ProgramRun runWithStandardOutput(const std::vector<std::string>& argv, int descriptor);

// The path of a fresh temporary directory, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes `content` to path()/name and returns the full path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

}  // namespace mavo::testing
