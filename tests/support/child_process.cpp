// Starting the processes of the tests with posix_spawn; and child processes whose output goes to
// files in a temporary directory, so that a chatty child can never block on a full pipe.
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Turns a SpawnOptions into a running process, and a raw wait status into one number. spawnProcess
// does the starting for both users: ChildProcess, which sends output to files and polls for the
// end, and runWithStandardOutput, which blocks until the program is done. A process can be reaped
// only once, so ChildProcess keeps the result in status_, and its destructor kills and reaps only
// when that is still empty.
extern char** environ;

namespace mavo::testing {

namespace {

// The descriptor that SpawnOptions::passedFd becomes in the program.
constexpr int kPassedFd = 3;

// The test's environment with `overrides` ("NAME=value") replacing or adding entries; of two
// overrides of one name the later wins, as with setenv one after the other.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    // "PATH=/bin" gives "PATH"; an entry without '=' counts as a name in full.
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        merged.emplace_back(*entry);
    }
    for (const std::string& o : overrides) {
        // The search covers overrides added earlier in this loop too, so A=1 followed by A=2
        // leaves the single entry A=2.
        const auto same = std::find_if(merged.begin(), merged.end(),
                                       [&](const std::string& e) { return name(e) == name(o); });
        if (same != merged.end()) {
            *same = o;
        } else {
            merged.push_back(o);
        }
    }
    return merged;
}

// The result borrows the strings' buffers and ends with the null that exec-style arrays need. The
// strings must outlive it and stay unmodified while it is in use.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// Owns posix_spawn's file actions for the duration of one spawn.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// A file that cannot be opened reads as empty text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An exit code is passed on as it is, and a signal becomes 128 plus its number, as in a shell:
// exit(3) gives 3, SIGKILL (9) gives 137. A program that itself exits with 137 looks the same.
int decodeStatus(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return 128 + WTERMSIG(raw);
}

}  // namespace

// With a parent-death signal the program is started by a small launcher (tests/support/launcher.cpp)
// that asks the kernel for the signal and then executes it: posix_spawn runs no code of ours in the child.
pid_t spawnProcess(const SpawnOptions& options) {
    if (options.argv.empty()) {
        throw std::invalid_argument("spawnProcess: no program");
    }
    std::vector<std::string> argv;
    if (options.parentDeathSignal != 0) {
        // With SIGTERM the program "mavo" becomes: launcher, this process's id, "15", "mavo".
        argv = {MAVO_TEST_LAUNCHER, std::to_string(getpid()), std::to_string(options.parentDeathSignal)};
    }
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
    std::vector<std::string> environment = mergedEnvironment(options.environment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> environmentPointers = pointers(environment);

    FileActions actions;
    constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC;
    int output = -1;
    if (options.closeStandardOutput) {
        // The program starts with no descriptor 1 at all, which differs from output thrown away:
        // its writes there fail.
        posix_spawn_file_actions_addclose(actions.get(), 1);
    } else if (options.standardOutputFd >= 0) {
        // The copy is close-on-exec, so other programs started meanwhile do not inherit it; dup2
        // onto 1 yields a descriptor without that flag.
        output = fcntl(options.standardOutputFd, F_DUPFD_CLOEXEC, kPassedFd + 1);
        if (output < 0) {
            throw std::runtime_error("cannot pass standard output");
        }
        posix_spawn_file_actions_adddup2(actions.get(), output, 1);
    } else if (!options.standardOutput.empty()) {
        posix_spawn_file_actions_addopen(actions.get(), 1, options.standardOutput.c_str(), kWriteFlags, 0600);
    }
    // Left empty, the program shares the test's own standard error.
    if (!options.standardError.empty()) {
        posix_spawn_file_actions_addopen(actions.get(), 2, options.standardError.c_str(), kWriteFlags, 0600);
    }
    // A copy above the descriptors the program gets, so that dup2 always has two different ones (dup2
    // onto itself would leave close-on-exec set).
    int passed = -1;
    if (options.passedFd >= 0) {
        passed = fcntl(options.passedFd, F_DUPFD_CLOEXEC, kPassedFd + 1);
        if (passed < 0) {
            throw std::runtime_error("cannot pass a descriptor");
        }
        posix_spawn_file_actions_adddup2(actions.get(), passed, kPassedFd);
    }
    // File actions run in the order they were added, so this must come last: it closes the copies
    // that the dup2 actions read from. The program keeps 0 to 2, and 3 as well when a descriptor
    // is passed.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), passed >= 0 ? kPassedFd + 1 : kPassedFd);

    // SIGPIPE as a shell starts a program, whatever the test program does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // An ignored signal stays ignored across exec, so it has to be reset explicitly; the set has
    // no effect without the flag below.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // The error comes back as the return value, not in errno. With the launcher in front, it tells
    // only whether the launcher could be started.
    const int error = posix_spawnp(&pid, argvPointers[0], actions.get(), &attributes, argvPointers.data(),
                                   environmentPointers.data());
    posix_spawnattr_destroy(&attributes);
    // The child has its own duplicates by now. Closing ours before the error check frees them on
    // failure too, and lets a pipe's reader see its end once the child is gone.
    for (int copy : {passed, output}) {
        if (copy >= 0) {
            close(copy);
        }
    }
    if (error != 0) {
        throw std::runtime_error("cannot start " + options.argv[0]);
    }
    return pid;
}

// Blocks without a time limit, retrying when a signal interrupts the wait. It reaps the process,
// so a second call for the same pid throws.
int waitForStatus(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) != pid) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for process " + std::to_string(pid));
        }
    }
    return decodeStatus(raw);
}

// Never blocks. Empty means that waitpid reported no end, which covers a process still running and
// also a pid that was already reaped.
std::optional<int> endedStatus(pid_t pid) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        return decodeStatus(raw);
    }
    return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
    char pattern[] = "/tmp/mavo-child-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so the paths can be built only afterwards.
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    outPath_ = std::string(pattern) + "/stdout";
    errPath_ = std::string(pattern) + "/stderr";
    SpawnOptions options;
    options.argv = argv;
    options.environment = environment;
    options.standardOutput = outPath_;
    options.standardError = errPath_;
    options.parentDeathSignal = SIGTERM;
    pid_ = spawnProcess(options);
}

ChildProcess::~ChildProcess() {
    // With a status known, the pid has been reaped and may belong to another process, so it must
    // not be signalled. Otherwise the kill is followed by a wait, which leaves no zombie and ends
    // the writing before the directory is removed.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(outPath_).parent_path(), ignored);
}

// A status of -1 means the time ran out. The output is then what had been written so far, and the
// process is killed on return.
ProgramRun runProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment, double seconds) {
    ChildProcess process(argv, environment);
    ProgramRun run;
    run.status = process.waitForExit(seconds).value_or(-1);
    run.output = process.standardOutput();
    run.errors = process.standardError();
    return run;
}

ProgramRun runWithStandardOutput(const std::vector<std::string>& argv, int descriptor) {
    const TempDir folder;
    SpawnOptions options;
    options.argv = argv;
    options.standardError = folder.path() + "/stderr";
    options.standardOutputFd = descriptor;
    // A negative descriptor asks for a closed standard output, not an inherited one.
    options.closeStandardOutput = descriptor < 0;
    const int status = waitForStatus(spawnProcess(options));
    // Output stays empty because it went to the caller's descriptor. The errors are read before
    // folder is destroyed and takes the file with it.
    return {status, "", readFile(options.standardError)};
}

// Looks every 10 ms and checks the process before the clock, so even 0 seconds gets one look.
// Running out of time leaves the process alive and returns empty; once a status is known, later
// calls return it at once.
std::optional<int> ChildProcess::waitForExit(double seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!status_) {
        status_ = endedStatus(pid_);
        if (status_) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

// Not a pure query: noticing the end also reaps the process and stores its status.
bool ChildProcess::running() {
    return !waitForExit(0).has_value();
}

std::string ChildProcess::standardOutput() const { return readFile(outPath_); }
std::string ChildProcess::standardError() const { return readFile(errPath_); }

long ChildProcess::residentKilobytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    // Reads the first word of each line and skips the rest, so "VmRSS: 5120 kB" gives 5120.
    // Without such a line, as for an ended process or an unreadable file, the result is -1.
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/mavo-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string full = path_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before the path is returned. An existing file is replaced.
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

}  // namespace mavo::testing
