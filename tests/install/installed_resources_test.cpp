// The installed application defaults file at work: with the toolkit reading it and no built-in
// list at all, every widget gets the value of its built-in line; and the installed binary,
// pointed at it, shows the very setup window that the built-in list gives.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mavo/fallback_resources.h"
#include "mavo/setup_dialog.h"
#include "mavo/chart_dialog.h"
#include "e2e/mavo_process.h"
#include "install/installation.h"
#include "support/windows.h"
#include "x11/widget_values.h"

namespace mavo::testing {
namespace {

std::unique_ptr<TempDir> theDestdir;
std::unique_ptr<XServer> theServer;
Widget theTopLevel = nullptr;

std::string installedBinary() { return theDestdir->path() + "/usr/bin/mavo"; }
std::string installedSearchPath() { return theDestdir->path() + "/etc/X11/app-defaults/%N"; }

// Installs under /usr into a temporary DESTDIR, then starts the program's windows in this process
// as mavo does, but with no fallback list: what the widgets show comes from the installed file.
class InstalledDefaultsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        theDestdir = std::make_unique<TempDir>();
        const ToolRun install = installBuildTree(theDestdir->path(), "/usr");
        ASSERT_EQ(install.status, 0) << install.output << install.errors;

        isolateResourceFiles();
        setenv("XFILESEARCHPATH", installedSearchPath().c_str(), 1);
        theServer = std::make_unique<XServer>();
        std::string name = "mavo", option = "-display", display = theServer->displayName();
        char* argv[] = {name.data(), option.data(), display.data(), nullptr};
        int argc = 3;
        XtAppContext context = nullptr;
        theTopLevel = XtAppInitialize(&context, "mavo", nullptr, 0, &argc, argv,
                                      /*fallback_resources=*/nullptr, nullptr, 0);
        buildChartDialog(theTopLevel);
        XtManageChild(buildSetupDialog(theTopLevel));
        XtRealizeWidget(theTopLevel);
        XSync(XtDisplay(theTopLevel), False);
    }
    void TearDown() override {
        theServer.reset();
        theDestdir.reset();
    }
};

class InstalledDefaults : public ::testing::TestWithParam<int> {};

TEST_P(InstalledDefaults, GiveEachWidgetTheValueOfItsBuiltInLine) {
    ASSERT_NE(theTopLevel, nullptr);
    const std::string line = builtInResourceLines()[GetParam()];
    SCOPED_TRACE(line);
    const ResourceLine expected = parseResourceLine(line);
    Widget w = XtNameToWidget(theTopLevel, ("*" + expected.widget).c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(hasResourceValue(w, expected.resource, expected.value));
}

INSTANTIATE_TEST_SUITE_P(AllFifty, InstalledDefaults, ::testing::Range(0, kFallbackResourceCount));

// ---- The installed binary, seen from outside.

// The setup window's pixels once the program has stopped drawing: equal in three looks in a row.
std::vector<uint32_t> settledPixels(Display* display, Window window) {
    std::vector<uint32_t> previous;
    int unchanged = 0;
    for (int look = 0; look < 200 && unchanged < 2; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const Pixels pixels = windowPixels(display, window);
        std::vector<uint32_t> current;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                current.push_back(pixels.at(x, y));
            }
        }
        unchanged = current == previous ? unchanged + 1 : 0;
        previous = std::move(current);
    }
    return previous;
}

std::vector<uint32_t> setupWindowOf(const Launch& launch) {
    XServer server;
    MavoProcess mavo(server, launch);
    EXPECT_NE(mavo.setupShell(), 0u) << mavo.process().standardError();
    if (mavo.setupShell() == 0) {
        return {};
    }
    return settledPixels(mavo.display(), mavo.setupShell());
}

TEST(InstalledBinary, ShowsTheSetupWindowOfTheBuiltInList) {
    // The build tree's binary with no defaults file: the built-in list.
    const std::vector<uint32_t> builtIn = setupWindowOf(Launch{});
    ASSERT_FALSE(builtIn.empty());

    Launch installed;
    installed.binary = installedBinary();
    installed.environment = {"XFILESEARCHPATH=" + installedSearchPath()};
    EXPECT_TRUE(setupWindowOf(installed) == builtIn);

    // The same binary with an empty defaults file shows something else: the comparison above
    // sees the resource values, and the file (not the built-in list) is what it read.
    TempDir empty;
    empty.write("mavo", "");
    installed.environment = {"XFILESEARCHPATH=" + empty.path() + "/%N"};
    EXPECT_FALSE(setupWindowOf(installed) == builtIn);
}

}  // namespace
}  // namespace mavo::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new mavo::testing::InstalledDefaultsEnvironment());
    return RUN_ALL_TESTS();
}
