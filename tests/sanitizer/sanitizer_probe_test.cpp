// The sanitizer set-up of the tests, checked with a probe program that has one fault each time: the
// report must end the child process with the sanitizers' status and land in its log file, naming
// the fault and our function. A leak suppression that matched a whole toolkit library, or the
// allocations the toolkit makes for us, would hide the probe's leaks and fail this test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/x_server.h"

namespace mavo::testing {
namespace {

// Everything the sanitizers wrote to files starting with `prefix` in `directory`.
std::string reportsIn(const std::string& directory, const std::string& prefix) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::ifstream in(entry.path());
            std::ostringstream content;
            content << in.rdbuf();
            text += content.str();
        }
    }
    return text;
}

std::string inherited(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(SanitizerSetUp, ReportsEveryKindOfFaultOfAChildProcess) {
    const struct {
        const char* fault;
        const char* log;  // which runtime writes the report
        std::vector<std::string> expected;
    } cases[] = {
        {"leak", "asan", {"LeakSanitizer", "1234 byte(s)", "probeActivateCallback"}},
        {"toolkit-allocated-leak", "asan", {"LeakSanitizer", "2345 byte(s)", "XtMalloc",
                                            "probeActivateCallback"}},
        {"heap-overflow", "asan", {"heap-buffer-overflow", "main"}},
        {"undefined", "ubsan", {"runtime error", "signed integer overflow"}},
    };
    XServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir logs;
        // The options the suite runs with, only writing elsewhere: the last setting of a flag wins.
        ChildProcess probe({MAVO_SANITIZER_PROBE, c.fault},
                           {"DISPLAY=" + server.displayName(),
                            "ASAN_OPTIONS=" + inherited("ASAN_OPTIONS") + ":log_path=" +
                                logs.path() + "/asan",
                            "UBSAN_OPTIONS=" + inherited("UBSAN_OPTIONS") + ":log_path=" +
                                logs.path() + "/ubsan"});
        EXPECT_EQ(probe.waitForExit(60), MAVO_SANITIZER_EXIT_STATUS) << probe.standardError();
        const std::string report = reportsIn(logs.path(), c.log);
        for (const std::string& text : c.expected) {
            EXPECT_NE(report.find(text), std::string::npos) << text << " not in:\n" << report;
        }
    }
}

TEST(SanitizerSetUp, AProbeWithoutFaultEndsCleanly) {
    XServer server;
    TempDir logs;
    ChildProcess probe({MAVO_SANITIZER_PROBE},
                       {"DISPLAY=" + server.displayName(),
                        "ASAN_OPTIONS=" + inherited("ASAN_OPTIONS") + ":log_path=" + logs.path() +
                            "/asan"});
    EXPECT_EQ(probe.waitForExit(60), 0) << reportsIn(logs.path(), "asan");
}

}  // namespace
}  // namespace mavo::testing
