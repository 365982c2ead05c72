// Numbers of the command line: read back whole or not at all, and told to their significant digits.
#include <gtest/gtest.h>

#include "text/number_text.h"

namespace mavo {
namespace {

TEST(NumberText, SignificantDigitsKeepTheirZeros) {
    const std::pair<double, const char*> cases[] = {
        {750.0 / 30000.0, "0.0250"},  {0.09996, "0.100"},
        {0.0116, "0.0116"},           {2.5, "2.50"},
        {2497.5 / 1000.0, "2.50"},    {1234.6, "1235"},
        {0.000000252, "0.000000252"}, {0.0, "0"},
        // Far from 1 the plain form would be a row of zeros: an exponent, still 3 digits.
        {2.5e-10, "2.50e-10"},        {999999999.0, "1.00e+09"},
        {2497.5e300 / 1000.0, "2.50e+300"}, {-0.0116, "-0.0116"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(significantText(value, 3), text) << value;
    }
}

TEST(NumberText, OnlyAWholeNumberIsRead) {
    const std::pair<const char*, bool> cases[] = {
        {"30", true},     {"12.5", true},  {"1e2", true},  {"", false},
        {" 30", false},   {"30um", false}, {"nan", false}, {"inf", false},
        {"1e999", false}, {"0x1e", false}, {"30 ", false},
    };
    for (const auto& [text, read] : cases) {
        double number = 0.0;
        EXPECT_EQ(readNumber(text, number), read) << text;
    }
}

}  // namespace
}  // namespace mavo
