// Recording the selected illuminant: the default, each toggle's code, and the notices ignored.
#include <gtest/gtest.h>

#include <Xm/ToggleB.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mavo/selection.h"
#include "mavo/setup_dialog.h"
#include "colorimetry/illuminant_choices.h"
#include "x11/app_fixture.h"

namespace mavo {
namespace {

using testing::ApplicationEnvironment;


// Operates the illuminant toggles of the running application and checks that illuminantCode
// follows them. Most changes go through the toggle with notification on, so the real callback
// runs; the cases to be ignored call illuminantChangedCallback directly with hand-made call data.
// Toggles and codes are shared by the whole process, so the start-up test must run before anything
// is switched, and the fixture sets "c" again after each of its tests.
Widget toggle(const std::string& name) { return ApplicationEnvironment::widget("*srcraw." + name); }

std::vector<std::string> setToggles() {
    std::vector<std::string> set;
    // Collects every set toggle, so comparing with a one-name list also proves that no other is
    // set.
    for (const IlluminantChoice& choice : illuminantChoices) {
        if (XmToggleButtonGetState(toggle(choice.toggle))) {
            set.push_back(choice.toggle);
        }
    }
    return set;
}

// Widening to pointer size first keeps the sign, so -1 survives the trip through the pointer.
XtPointer codeData(int code) { return reinterpret_cast<XtPointer>(static_cast<intptr_t>(code)); }

// Runs in declaration order, first: the state right after start-up.
TEST(Selection, AfterStartOnlyD68IsSetAndTheCodeIs10) {
    EXPECT_EQ(setToggles(), std::vector<std::string>{"c"});
    EXPECT_EQ(illuminantCode, 10);
    EXPECT_EQ(observerCode, 1);
}

class SelectionTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The second True asks for notification. Without it the button would change but the
        // callback would not run, and illuminantCode would keep the test's value.
        XmToggleButtonSetState(toggle("c"), True, True);
        EXPECT_EQ(illuminantCode, 10);
    }
};

TEST_F(SelectionTest, EachToggleRecordsItsCode) {
    const std::vector<std::pair<std::string, int>> codes = {
        {"eew", 2}, {"d32", 11}, {"d33", 12}, {"d40", 7}, {"d50", 5}, {"d55", 13},
        {"d65", 1}, {"c", 10},   {"d73", 6},  {"d95", 8}, {"a", 3}};
    for (const auto& [name, code] : codes) {
        SCOPED_TRACE(name);
        XmToggleButtonSetState(toggle(name), True, True);
        EXPECT_EQ(illuminantCode, code);
        EXPECT_EQ(setToggles(), std::vector<std::string>{name}) << "radio box keeps one set";
    }
}

TEST_F(SelectionTest, SwitchOffNoticeChangesNothing) {
    XmToggleButtonSetState(toggle("d65"), True, True);
    EXPECT_EQ(illuminantCode, 1);
    // The final 0 marks the button as switched off. A radio box also notifies the button that
    // loses its setting, and recording that notice would put 10 back over the 1 just chosen.
    XmToggleButtonCallbackStruct off{XmCR_VALUE_CHANGED, nullptr, 0};
    illuminantChangedCallback(toggle("c"), codeData(10), &off);
    EXPECT_EQ(illuminantCode, 1);
}

TEST_F(SelectionTest, CodesWithoutAToggleAndMissingCallDataAreIgnored) {
    XmToggleButtonSetState(toggle("a"), True, True);
    ASSERT_EQ(illuminantCode, 3);
    // Marked as switched on, so the code alone can be the reason for ignoring the call.
    XmToggleButtonCallbackStruct on{XmCR_VALUE_CHANGED, nullptr, 1};
    for (int code : {0, 4, 9, 14, -1}) {
        SCOPED_TRACE(code);
        illuminantChangedCallback(toggle("a"), codeData(code), &on);
        EXPECT_EQ(illuminantCode, 3);
    }
    // Code 1 is valid, so here only the missing call data can stop it from being recorded.
    illuminantChangedCallback(toggle("d65"), codeData(1), nullptr);
    EXPECT_EQ(illuminantCode, 3);
}

}  // namespace
}  // namespace mavo
