// The README's first command, scripts/run, as a newcomer runs it: it builds mavo, mavo-chart and
// the example's scoring tool and starts mavo, whose setup window appears; Exit ends it with status
// 0. Without a display it builds all the same and says what mavo needs. The script builds this
// test's own build tree (already built, so the build only checks it) and installs nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/mavo_process.h"
#include "support/child_process.h"
#include "support/text_files.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

TEST(RunScript, StartsMavoFromTheBuildTreeAndExitEndsIt) {
    XServer server;
    Launch launch;
    launch.binary = MAVO_SOURCE_DIR "/scripts/run";
    launch.environment = {"MAVO_SKIP_INSTALL_DEPS=1", "MAVO_BUILD_DIR=" MAVO_BUILD_DIR};
    // The build step checks every dependency of both programs first; on a loaded machine that
    // takes a while before mavo starts.
    launch.startSeconds = 300;
    MavoProcess mavo(server, launch);
    ASSERT_NE(mavo.setupShell(), 0u) << mavo.process().standardOutput() << mavo.process().standardError();
    // Both programs are where the README says.
    EXPECT_TRUE(std::filesystem::exists(MAVO_BUILD_DIR "/bin/mavo"));
    EXPECT_TRUE(std::filesystem::exists(MAVO_BUILD_DIR "/bin/mavo-chart"));

    click(mavo.display(), mavo.setupChild(kSetupExit));
    EXPECT_EQ(mavo.process().waitForExit(10), 0) << mavo.process().standardError();
}

// On a machine without a desktop the newcomer still gets the programs the README's first hour
// uses; the script ends with status 2 and one line on what mavo needs.
TEST(RunScript, WithoutADisplayBuildsAndSaysWhatMavoNeeds) {
    const ProgramRun run =
        runProgram({MAVO_SOURCE_DIR "/scripts/run"},
                   {"DISPLAY=", "MAVO_SKIP_INSTALL_DEPS=1", "MAVO_BUILD_DIR=" MAVO_BUILD_DIR}, 300);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(run.errors.rfind("mavo, mavo-view and mavo-chart are built in " MAVO_BUILD_DIR "/bin; mavo needs "
                               "an X display",
                               0),
              0u)
        << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    for (const char* program : {"/bin/mavo", "/bin/mavo-view", "/bin/mavo-chart",
                                "/tools/thin_section/thin_section",
                                "/tools/thin_section/thin_section_score",
                                "/tools/thin_section/thin_section_grain_score"}) {
        EXPECT_TRUE(std::filesystem::exists(std::string(MAVO_BUILD_DIR) + program)) << program;
    }
}

// scripts/run checks only the packages that building and running need; the test and packaging
// tools are for scripts/test, whose install-deps with no argument brings everything.
TEST(RunScript, ChecksOnlyWhatBuildingAndRunningNeed) {
    const std::string installDeps = MAVO_SOURCE_DIR "/scripts/install-deps";
    const ProgramRun runSet = runProgram({installDeps, "--list", "--run"});
    const ProgramRun everything = runProgram({installDeps, "--list"});
    ASSERT_EQ(runSet.status, 0) << runSet.errors;
    ASSERT_EQ(everything.status, 0) << everything.errors;
    const std::vector<std::string> run = lines(runSet.output);
    const std::vector<std::string> all = lines(everything.output);
    const auto has = [](const std::vector<std::string>& set, const std::string& package) {
        return std::find(set.begin(), set.end(), package) != set.end();
    };
    for (const std::string& package : run) {
        EXPECT_TRUE(has(all, package)) << package << " is missing from the whole set";
    }
    const struct {
        const char* package;
        bool forRunning;
    } cases[] = {
        {"cmake", true},          {"g++", true},         {"libmotif-dev", true},
        {"libvips-dev", true},    {"libcairo2-dev", true}, {"fonts-dejavu-core", true},
        {"libgtest-dev", false},  {"lintian", false},    {"xvfb", false},
        {"libclang-rt-14-dev", false}, {"libbenchmark-dev", false}, {"poppler-utils", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        EXPECT_EQ(has(run, c.package), c.forRunning);
        EXPECT_TRUE(has(all, c.package));
    }
    EXPECT_NE(readFile(MAVO_SOURCE_DIR "/scripts/run").find("./scripts/install-deps --run\n"),
              std::string::npos);
    EXPECT_EQ(runProgram({installDeps, "--lint"}).status, 2);
}

}  // namespace
}  // namespace mavo::testing
