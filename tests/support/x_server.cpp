// Starts Xvfb with -displayfd (it picks a free display and tells us which) and, on request,
// openbox, waiting until openbox really manages windows.
#include "support/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace mavo::testing {

namespace {

void stopProcess(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Maps a small window and waits for openbox to reparent it: only then is it managing windows.
bool probeManaged(Display* display) {
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    XFlush(display);
    bool managed = false;
    for (int i = 0; i < 100 && !managed; ++i) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ReparentNotify && event.xreparent.window == probe &&
                event.xreparent.parent != DefaultRootWindow(display)) {
                managed = true;
            }
        }
        if (!managed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return managed;
}

}  // namespace

XServer::XServer(XServerOptions options) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Local connections only (its Unix socket), with the server's default access control. Its
    // messages go to the test's standard error; a server that outlived the test would hold that
    // open for a runner waiting for it to close, hence the parent-death signal (SIGKILL).
    SpawnOptions spawn;
    spawn.argv = {"Xvfb", "-displayfd", "3", "-screen", "0", options.screen, "-noreset", "-nolisten", "tcp"};
    spawn.standardOutput = "/dev/null";
    spawn.passedFd = fds[1];
    try {
        serverPid_ = spawnProcess(spawn);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        stopProcess(serverPid_);
        throw std::runtime_error("Xvfb did not start");
    }
    displayName_ = ":" + number;
    unixSocketPath_ = "/tmp/.X11-unix/X" + number;
    if (options.windowManager) {
        startWindowManager();
    }
}

void XServer::startWindowManager() {
    SpawnOptions spawn;
    spawn.argv = {"openbox", "--sm-disable"};
    spawn.environment = {"DISPLAY=" + displayName_};
    spawn.standardOutput = "/dev/null";
    spawn.standardError = "/dev/null";
    windowManagerPid_ = spawnProcess(spawn);
    Display* d = display();
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (probeManaged(d)) {
            return;
        }
    }
    throw std::runtime_error("openbox did not start managing windows");
}

Display* XServer::display() {
    if (display_ == nullptr) {
        display_ = XOpenDisplay(displayName_.c_str());
        if (display_ == nullptr) {
            throw std::runtime_error("cannot open " + displayName_);
        }
    }
    return display_;
}

void XServer::kill() {
    // Our own connection goes first: once the server is gone, Xlib can only close it by way of its
    // fatal I/O error, and left open it would be a leak of the test program.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (serverPid_ > 0) {
        ::kill(serverPid_, SIGKILL);
        waitpid(serverPid_, nullptr, 0);
        serverPid_ = -1;
    }
}

XServer::~XServer() {
    stopProcess(windowManagerPid_);
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
    stopProcess(serverPid_);
}

void isolateResourceFiles() {
    setenv("XFILESEARCHPATH", "/nonexistent/%N", 1);
    setenv("XUSERFILESEARCHPATH", "/nonexistent/%N", 1);
    setenv("XAPPLRESDIR", "/nonexistent", 1);
    setenv("XENVIRONMENT", "/dev/null", 1);
}

}  // namespace mavo::testing
