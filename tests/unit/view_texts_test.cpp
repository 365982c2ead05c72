// mavo-view's texts with values: the formats of its resources filled in, whatever a user's
// resource file puts into them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mavo_view/view_texts.h"

namespace mavo {
namespace {

TEST(ViewTexts, FormatsAreFilledInWithTheirValuesAndNoMore) {
    const struct {
        const char* format;
        std::vector<std::string> values;
        std::string expected;
    } cases[] = {
        {"computing the map: %d %%", {"42"}, "computing the map: 42 %"},
        {"profile: end %s nm, %s order, mean dE*ab %s", {"885", "2nd", "1.2"},
         "profile: end 885 nm, 2nd order, mean dE*ab 1.2"},
        // More places than values: the rest stay empty, never read beyond the values.
        {"%s%s%s%d", {"a"}, "a"},
        // Fewer places than values, and other conversions, which stay as written.
        {"no values here", {"x", "y"}, "no values here"},
        {"%x %n %5d %", {"1"}, "%x %n %5d %"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(fillIn(c.format, c.values), c.expected);
    }
}

}  // namespace
}  // namespace mavo
