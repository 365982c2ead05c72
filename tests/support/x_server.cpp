// Starts Xvfb with -displayfd (it picks a free display and tells us which) and, on request,
// openbox, waiting until openbox really manages windows.
#include "support/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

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

pid_t spawn(const std::vector<std::string>& argv, const std::string& display, int keepFd,
            bool quiet) {
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // A test program that dies without its destructors (an X error, a failed assertion in a
        // library) must not leave a server behind: CTest would wait for it until the timeout.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
        }
        // Dies with the test, and never holds the test's output open: a test runner waits for
        // that to close.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (quiet) {
            dup2(null, 2);
        }
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepFd) {
                close(fd);
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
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
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     options.screen, "-noreset"};
    if (options.listenTcp) {
        // -ac: TCP clients carry no credentials here. Acceptable only because this server
        // belongs to one test or benchmark and nothing but loopback clients ever reach it.
        argv.insert(argv.end(), {"-listen", "tcp", "-ac"});
    } else {
        argv.insert(argv.end(), {"-nolisten", "tcp"});
    }
    serverPid_ = spawn(argv, "", fds[1], false);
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
    tcpPort_ = 6000 + std::stoi(number);
    if (options.windowManager) {
        startWindowManager();
    }
}

void XServer::startWindowManager() {
    windowManagerPid_ = spawn({"openbox", "--sm-disable"}, displayName_, -1, true);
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
