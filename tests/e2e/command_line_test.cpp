// What mavo answers on its command line without any display: --version and --help (also spelt
// -help). Everything else still goes to the toolkit, which needs the display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace mavo::testing {
namespace {

struct Answer {
    int status;
    std::string output;
    std::string errors;
};

// Runs mavo with no DISPLAY in its environment, as from a plain terminal or a script.
Answer runWithoutDisplay(const std::vector<std::string>& arguments) {
    unsetenv("DISPLAY");
    std::vector<std::string> argv = {MAVO_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess mavo(argv);
    const int status = mavo.waitForExit(30).value_or(-1);
    return {status, mavo.standardOutput(), mavo.standardError()};
}

TEST(CommandLine, VersionPrintsNameAndVersion) {
    const Answer run = runWithoutDisplay({"--version"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "mavo " MAVO_VERSION "\n");
    EXPECT_EQ(run.errors, "");
}

class HelpSpelling : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpSpelling, PrintsUsageWithTheToolkitOptionsAndTheManualPage) {
    const Answer run = runWithoutDisplay({GetParam()});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output.rfind("Usage: mavo ", 0), 0u) << run.output;
    // The standard toolkit options a user most often needs, each at the start of a line, and
    // where the resources are described.
    for (const char* option : {"-display", "-geometry", "-name", "-title", "-xrm", "-iconic"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(run.output.find(std::string("\n  ") + option + " "), std::string::npos) << run.output;
    }
    EXPECT_NE(run.output.find("mavo(1)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(BothSpellings, HelpSpelling, ::testing::Values("--help", "-help"));

// Only the first argument asks: later, the word may be a toolkit option's value (here the title),
// and the program starts as ever, which without a display is the toolkit's error and status 1.
TEST(CommandLine, LaterArgumentsGoToTheToolkit) {
    for (const char* word : {"--version", "--help"}) {
        SCOPED_TRACE(word);
        const Answer run = runWithoutDisplay({"-title", word});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find("Can't open display"), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace mavo::testing
