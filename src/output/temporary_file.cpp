// The signal handler may only use async-signal-safe calls, so the file's name is kept in a static
// buffer before the file exists, and the handler only unlinks it, restores the signal's default
// action and raises it again. The signals are held back while the name and the handlers change,
// so none can arrive between the file's creation and its registration, or after its rename.
#include "output/temporary_file.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace mavo {

namespace {

constexpr int kInterrupting[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int kInterruptingCount = sizeof kInterrupting / sizeof kInterrupting[0];
constexpr char kHiddenName[] = "/.mavo-XXXXXX";

char temporaryPath[PATH_MAX + sizeof kHiddenName];
volatile sig_atomic_t temporaryExists = 0;
struct sigaction previousActions[kInterruptingCount];
bool inUse = false;

extern "C" void removeTemporaryAndEnd(int signal) {
    const int savedErrno = errno;
    removeTemporaryFileNow();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    errno = savedErrno;  // reached only for a signal whose default action does not end the process
}

// Holds the interrupting signals back for its lifetime.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kInterrupting) {
            sigaddset(&held, signal);
        }
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

void removeTemporaryFileNow() {
    if (temporaryExists) {
        unlink(temporaryPath);
        temporaryExists = 0;
    }
}

TemporaryFile::TemporaryFile(const std::string& folder) {
    if (inUse) {
        throw std::logic_error("a second temporary output file at once");
    }
    if (folder.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return;
    }
    const SignalsHeld held;
    inUse = true;
    for (int i = 0; i < kInterruptingCount; ++i) {
        struct sigaction handler {};
        handler.sa_handler = removeTemporaryAndEnd;
        sigemptyset(&handler.sa_mask);
        for (int signal : kInterrupting) {
            sigaddset(&handler.sa_mask, signal);
        }
        sigaction(kInterrupting[i], nullptr, &previousActions[i]);
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (previousActions[i].sa_handler != SIG_IGN) {
            sigaction(kInterrupting[i], &handler, nullptr);
        }
    }
    std::memcpy(temporaryPath, folder.data(), folder.size());
    std::memcpy(temporaryPath + folder.size(), kHiddenName, sizeof kHiddenName);
    descriptor_ = mkstemp(temporaryPath);
    temporaryExists = descriptor_ >= 0;
}

TemporaryFile::~TemporaryFile() {
    if (!inUse) {
        return;
    }
    const int savedErrno = errno;
    const SignalsHeld held;
    removeTemporaryFileNow();
    for (int i = 0; i < kInterruptingCount; ++i) {
        sigaction(kInterrupting[i], &previousActions[i], nullptr);
    }
    inUse = false;
    errno = savedErrno;
}

int TemporaryFile::renameTo(const std::string& target) {
    sigset_t held;
    sigset_t previous;
    sigemptyset(&held);
    for (int signal : kInterrupting) {
        sigaddset(&held, signal);
    }
    sigprocmask(SIG_BLOCK, &held, &previous);
    if (std::rename(temporaryPath, target.c_str()) != 0) {
        const int error = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return error;
    }
    temporaryExists = 0;
    // The new file is in place: the write has succeeded, and a signal from now on must not end
    // the run as interrupted. The signals stay held until the process ends.
    return 0;
}

}  // namespace mavo
