// The setup window of the real binary, as a user sees and drives it.
#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "e2e/mavo_process.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kYellow = 0xffff00;
// The 14 is the pixel size. Text patterns are compared for equality, so this must be the font the
// label really uses by default.
constexpr const char* kTitleFont = "-*-helvetica-bold-r-*-*-14-*-*-*-*-*-iso8859-1";

class SetupWindow : public ::testing::Test {
protected:
    // A new fixture is built for each test, so no two tests share a server; as a member it
    // outlives the MavoProcess in the test body.
    XServer server;
};

TEST_F(SetupWindow, ShowsTitleAndD68Selected) {
    MavoProcess mavo(server);
    ASSERT_NE(mavo.setupShell(), 0u) << mavo.process().standardError();
    Display* display = mavo.display();
    EXPECT_EQ(inkPattern(display, mavo.setupChild(kLabelC1), kBlack, 0),
              textPattern(display, "MAVO", kTitleFont));
    for (const std::string& name : kToggleNames) {
        SCOPED_TRACE(name);
        Window toggle = mavo.toggle(name);
        ASSERT_NE(toggle, 0u);
        // Tested both ways: a second yellow toggle fails just as a missing one on "c" does.
        EXPECT_EQ(windowPixels(display, toggle).contains(kYellow), name == "c")
            << "only the set toggle shows the yellow select colour";
    }
}

TEST_F(SetupWindow, CommandLineResourceOverridesALabel) {
    // The leading asterisk matches labelC1 at any depth of the widget tree. Only the string
    // changes, so the title font still applies.
    MavoProcess mavo(server, {"-xrm", "*labelC1.labelString: Hello there"});
    ASSERT_NE(mavo.setupShell(), 0u);
    EXPECT_EQ(inkPattern(mavo.display(), mavo.setupChild(kLabelC1), kBlack, 0),
              textPattern(mavo.display(), "Hello there", kTitleFont));
}

TEST_F(SetupWindow, ApplicationDefaultsFileReplacesTheBuiltInList) {
    TempDir defaults;
    defaults.write("mavo", "*fontList: fixed\n*labelC1.labelString: From defaults\n");
    // Xt puts the application's class name in place of %N, which leads it to the file written
    // above; once that file loads, the fallback resources are ignored.
    MavoProcess mavo(server, {}, {"XFILESEARCHPATH=" + defaults.path() + "/%N"});
    ASSERT_NE(mavo.setupShell(), 0u);
    Display* display = mavo.display();
    EXPECT_EQ(inkPattern(display, mavo.setupChild(kLabelC1), kBlack, 0),
              textPattern(display, "From defaults", "fixed"));
    // Not in the file, so not "OK" from the built-in list: the widget's own name.
    EXPECT_EQ(inkPattern(display, mavo.setupChild(kSetupOk), kBlack, 4),
              textPattern(display, "setupok", "fixed"));
}

TEST_F(SetupWindow, ExitButtonEndsWithStatusZero) {
    MavoProcess mavo(server);
    ASSERT_NE(mavo.setupShell(), 0u);
    click(mavo.display(), mavo.setupChild(kSetupExit));
    // The button ends the process, so the status is mavo's own.
    EXPECT_EQ(mavo.process().waitForExit(10), 0);
}

}  // namespace
}  // namespace mavo::testing
