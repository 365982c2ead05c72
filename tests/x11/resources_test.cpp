// Every built-in resource line: present in its place in the list, and applied to its widget.
#include <gtest/gtest.h>

#include <string>

#include "mavo/fallback_resources.h"
#include "x11/app_fixture.h"
#include "x11/widget_values.h"

namespace mavo {
namespace {

using testing::ApplicationEnvironment;

// Checks the built-in resource strings against a table written out by hand, each in two ways: the
// text of the string itself, and the value its widget has in the running application. A table
// entry names a widget, a resource and a value, and specifier() builds the expected key from the
// first two. One parametrised test uses the same index for the table and for fallbackResources, so
// the order of the entries is checked as well as their content. A last test covers the null
// pointer that closes the list.
struct ResourceLine {
    const char* widget;
    const char* resource;
    const char* value;
};

// Font name patterns in which an asterisk matches anything; they fix family, weight, upright
// slant, pixel size and character set. The five differ only in family, weight and size.
constexpr const char* kTitleFont = "-*-helvetica-bold-r-*-*-14-*-*-*-*-*-iso8859-1";
constexpr const char* kHintFont = "-*-lucida-medium-r-*-*-12-*-*-*-*-*-iso8859-1";
constexpr const char* kFrameFont = "-*-lucida-bold-r-*-*-12-*-*-*-*-*-iso8859-1";
constexpr const char* kToggleFont = "-*-lucida-medium-r-*-*-14-*-*-*-*-*-iso8859-1";
constexpr const char* kButtonFont = "-*-lucida-bold-r-*-*-14-*-*-*-*-*-iso8859-1";

// The fifty lines in their order.
constexpr ResourceLine kLines[] = {
    {"labelC1", "fontList", kTitleFont},
    {"labelC2", "fontList", kTitleFont},
    {"labelC3", "fontList", kTitleFont},
    {"labelend", "fontList", kHintFont},
    {"labelC1", "labelString", "MAVO"},
    {"labelC2", "labelString", "Interference colours of a birefringent plate"},
    {"labelC3", "labelString", "between crossed polarisers, retardation 0 to 2500 nm"},
    {"labelend", "labelString", "Press OK button to show chart"},
    {"eew", "selectColor", "yellow"},
    {"d32", "selectColor", "yellow"},
    {"d33", "selectColor", "yellow"},
    {"d40", "selectColor", "yellow"},
    {"d50", "selectColor", "yellow"},
    {"d55", "selectColor", "yellow"},
    {"d65", "selectColor", "yellow"},
    {"d73", "selectColor", "yellow"},
    {"d95", "selectColor", "yellow"},
    {"a", "selectColor", "yellow"},
    {"c", "selectColor", "yellow"},
    {"srctitle", "fontList", kFrameFont},
    {"srctitle", "labelString", "Select illuminant"},
    {"eew", "fontList", kToggleFont},
    {"eew", "labelString", "Equal Energy Alignment White"},
    {"d32", "fontList", kToggleFont},
    {"d32", "labelString", "D32"},
    {"d33", "fontList", kToggleFont},
    {"d33", "labelString", "D33"},
    {"d55", "fontList", kToggleFont},
    {"d55", "labelString", "D55"},
    {"d40", "fontList", kToggleFont},
    {"d40", "labelString", "D40"},
    {"d50", "fontList", kToggleFont},
    {"d50", "labelString", "D50"},
    {"d65", "fontList", kToggleFont},
    {"d65", "labelString", "D65"},
    {"d73", "fontList", kToggleFont},
    {"d73", "labelString", "D73"},
    {"d95", "fontList", kToggleFont},
    {"d95", "labelString", "D95"},
    {"a", "fontList", kToggleFont},
    {"a", "labelString", "CIE A"},
    {"c", "fontList", kToggleFont},
    {"c", "labelString", "D68"},
    {"setupok", "fontList", kButtonFont},
    {"setupok", "labelString", "OK"},
    {"setupexit", "fontList", kButtonFont},
    {"setupexit", "labelString", "Exit"},
    {"canvasdismis", "fontList", kButtonFont},
    {"canvasdismis", "labelString", "Dismiss"},
    {"canvas", "background", "black"},
};
// The count leaves out the closing null. Since the test parameters run up to it, a shorter table
// would be read past its end.
static_assert(sizeof kLines / sizeof kLines[0] == kFallbackResourceCount);

std::string specifier(const ResourceLine& line) {
    // An asterisk before the resource also reaches widgets nested below the named one, while a dot
    // applies to that widget alone. This gives "*eew*fontList" but "*eew.labelString".
    const bool loose = std::string(line.resource) == "fontList" ||
                       std::string(line.resource) == "selectColor";
    return std::string("*") + line.widget + (loose ? "*" : ".") + line.resource;
}

class FallbackLine : public ::testing::TestWithParam<int> {};

TEST_P(FallbackLine, IsInItsPlaceAndReachesItsWidget) {
    const ResourceLine& expected = kLines[GetParam()];
    const std::string line = fallbackResources[GetParam()];
    const std::string key = specifier(expected);
    // Taking the colon into the comparison makes the key match in full, not merely as the start of
    // a longer one.
    ASSERT_EQ(line.substr(0, key.size() + 1), key + ":");
    // The run of blanks between colon and value. For "*eew.labelString" the key has 16 characters,
    // the colon is at index 16 and the search starts at 17; a value found at 18 gives 18 - 16 - 1
    // = 1 blank. If nothing follows the blanks, the rest of the line is taken.
    const std::string whitespace = line.substr(key.size() + 1, line.find_first_not_of(" \t", key.size() + 1) - key.size() - 1);
    EXPECT_TRUE(whitespace == "\t" || whitespace == "\t\t" ||
                (whitespace == " " && key == "*labelend.labelString"))
        << "separator '" << whitespace << "'";
    EXPECT_EQ(line.substr(key.size() + 1 + whitespace.size()), expected.value);

    // Correct text is not enough: the widget is looked up by name and must really hold the value,
    // which a misspelt widget name in the key would prevent.
    Widget w = ApplicationEnvironment::widget(std::string("*") + expected.widget);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(testing::hasResourceValue(w, expected.resource, expected.value));
}

// Range excludes its end, so the indices run from 0 to the count less one.
INSTANTIATE_TEST_SUITE_P(AllFifty, FallbackLine, ::testing::Range(0, kFallbackResourceCount));

TEST(FallbackList, EndsWithNull) {
    // The toolkit is given no length and reads fallback resources until it meets a null pointer.
    EXPECT_EQ(fallbackResources[kFallbackResourceCount], nullptr);
}

}  // namespace
}  // namespace mavo
