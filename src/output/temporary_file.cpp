// The names of the temporary files are kept in static buffers before the files exist, so that a
// handler that may only make async-signal-safe calls can unlink them. SIGINT, SIGTERM and SIGHUP
// never run a handler: they stay blocked in every thread and one thread waits for them with
// sigwait, taking the same lock as the rename, so that a signal either removes the files before
// any is in place or is kept after.
#include "output/temporary_file.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace mavo {

namespace {

constexpr int kWaited[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kHiddenName[] = "/.mavo-XXXXXX";
// The outputs of one run (a map in each of its kinds, its other layers and its histogram) and a
// file of work.
constexpr int kMostTemporaryFiles = 8;
// The waiting thread needs next to no stack; a small one leaves room under a memory limit.
constexpr std::size_t kWaitingThreadStack = 256 * 1024;

struct Slot {
    char path[PATH_MAX + sizeof kHiddenName];
    volatile sig_atomic_t exists;  // the file is there under this name
    bool used;                     // by a TemporaryFile
};

Slot slots[kMostTemporaryFiles];
// Set by the first rename into place: from then on a signal is kept, not obeyed.
volatile sig_atomic_t outputPlaced = 0;
// Between the threads that create and rename the files and the one that takes the signals.
std::mutex slotsLock;
bool signalsTaken = false;

// Removes the files and ends the process by `signal`, as its default action would have.
void endBySignal(int signal) {
    removeTemporaryFileNow();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

extern "C" void onFileSizeExceeded(int signal) {
    const int savedErrno = errno;
    if (!outputPlaced) {
        endBySignal(signal);
    }
    errno = savedErrno;  // the write that went too far fails with EFBIG
}

extern "C" void* waitForSignals(void* set) {
    const sigset_t waited = *static_cast<sigset_t*>(set);
    delete static_cast<sigset_t*>(set);
    for (;;) {
        int signal = 0;
        if (sigwait(&waited, &signal) != 0) {
            continue;
        }
        const std::lock_guard<std::mutex> hold(slotsLock);
        if (!outputPlaced) {
            endBySignal(signal);
        }
    }
    return nullptr;
}

bool ignoredByCaller(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

}  // namespace

void takeInterruptingSignals() {
    if (signalsTaken) {
        return;
    }
    signalsTaken = true;
    auto* waited = new sigset_t;
    sigemptyset(waited);
    for (int signal : kWaited) {
        if (!ignoredByCaller(signal)) {
            sigaddset(waited, signal);
        }
    }
    sigset_t blocked = *waited;
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kWaitingThreadStack);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, waitForSignals, waited) != 0) {
        // No thread to take them: the signals keep their default actions.
        delete waited;
        pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    }
    pthread_attr_destroy(&attributes);
    if (!ignoredByCaller(SIGXFSZ)) {
        struct sigaction handler {};
        handler.sa_handler = onFileSizeExceeded;
        sigfillset(&handler.sa_mask);
        sigaction(SIGXFSZ, &handler, nullptr);
    }
}

void removeTemporaryFileNow() {
    for (Slot& slot : slots) {
        if (slot.exists) {
            unlink(slot.path);
            slot.exists = 0;
        }
    }
}

namespace {

// A slot not in use, taken; with slotsLock held.
int claimSlot() {
    for (int i = 0; i < kMostTemporaryFiles; ++i) {
        if (!slots[i].used) {
            slots[i].used = true;
            return i;
        }
    }
    throw std::logic_error("more temporary files at once than a run writes");
}

// The slot's file removed, if it is there, and the slot given back.
void releaseSlot(int index) {
    const int savedErrno = errno;
    const std::lock_guard<std::mutex> hold(slotsLock);
    Slot& slot = slots[index];
    if (slot.exists) {
        unlink(slot.path);
        slot.exists = 0;
    }
    slot.used = false;
    errno = savedErrno;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& folder) {
    takeInterruptingSignals();
    if (folder.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return;
    }
    const std::lock_guard<std::mutex> hold(slotsLock);
    slot_ = claimSlot();
    Slot& slot = slots[slot_];
    std::memcpy(slot.path, folder.data(), folder.size());
    std::memcpy(slot.path + folder.size(), kHiddenName, sizeof kHiddenName);
    descriptor_ = mkstemp(slot.path);
    slot.exists = descriptor_ >= 0;
}

TemporaryFile::~TemporaryFile() {
    if (slot_ >= 0) {
        releaseSlot(slot_);
    }
}

TemporaryName::TemporaryName(const std::string& path) {
    takeInterruptingSignals();
    if (path.size() >= sizeof slots[0].path) {
        throw std::length_error("a temporary file's name longer than a path");
    }
    const std::lock_guard<std::mutex> hold(slotsLock);
    slot_ = claimSlot();
    Slot& slot = slots[slot_];
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.exists = 1;  // soon: the file is made after its name
}

TemporaryName::~TemporaryName() { releaseSlot(slot_); }

int TemporaryFile::renameTo(const std::string& target) {
    const std::lock_guard<std::mutex> hold(slotsLock);
    Slot& slot = slots[slot_];
    if (std::rename(slot.path, target.c_str()) != 0) {
        return errno;
    }
    slot.exists = 0;
    outputPlaced = 1;
    return 0;
}

}  // namespace mavo
