// The README's first command, scripts/run, as a newcomer runs it: it builds mavo and mavo-chart
// and starts mavo, whose setup window appears; Exit ends it with status 0. The script builds
// this test's own build tree (already built, so the build only checks it) and installs nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/mavo_process.h"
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

}  // namespace
}  // namespace mavo::testing
