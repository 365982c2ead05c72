// Runs a program the way a user starts it, and collects its exit status and output.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mavo::testing {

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
