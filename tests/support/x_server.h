// A private X server for one test program: Xvfb on a free display, optionally with openbox.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

namespace mavo::testing {

struct XServerOptions {
    std::string screen = "1280x1200x24";  // Xvfb's -screen 0 argument
    bool windowManager = false;           // run openbox, as on a desktop
};

class XServer {
public:
    explicit XServer(XServerOptions options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY or -display.
    const std::string& displayName() const { return displayName_; }
    // The server's Unix socket ("/tmp/.X11-unix/XN"), where a DelayProxy reaches it; the server
    // listens on no TCP port.
    const std::string& unixSocketPath() const { return unixSocketPath_; }
    pid_t pid() const { return serverPid_; }
    // A connection of the test's own, opened on first use and closed with the server.
    Display* display();
    // Ends the server at once, as if it had crashed. The test's own connection is closed first;
    // display() must not be used afterwards.
    void kill();
    bool windowManagerRunning() const { return windowManagerPid_ > 0; }

private:
    void startWindowManager();

    pid_t serverPid_ = -1;
    pid_t windowManagerPid_ = -1;
    std::string displayName_;
    std::string unixSocketPath_;
    Display* display_ = nullptr;
};

// Points the toolkit's resource search away from anything installed on this machine or in the
// user's home, so only the built-in fallback list (or what a test names) applies.
void isolateResourceFiles();

}  // namespace mavo::testing
