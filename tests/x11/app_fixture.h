// Starts the application in this test process on a private Xvfb, once for the whole program,
// so the tests can look at its widgets directly.
#pragma once

// gtest comes first: X headers define None, which gtest uses as a name.
#include <gtest/gtest.h>
#include <X11/Intrinsic.h>

#include <memory>
#include <string>

#include "support/x_server.h"

namespace mavo::testing {

class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(XServerOptions options = {}) : options_(options) {}
    void SetUp() override;

    static Widget topLevel();
    static XtAppContext appContext();
    static XServer& server();
    // The widget at a resource-style path below the top-level shell, e.g. "*labelC1"; fails the
    // test when there is none.
    static Widget widget(const std::string& path);
    // Handles every event the server has sent so far (and waits briefly for more).
    static void processEvents(int milliseconds = 50);

private:
    XServerOptions options_;
};

}  // namespace mavo::testing
