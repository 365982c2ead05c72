// Numbers of the command line: read back whole or not at all, and told to their significant digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// An axis is labelled at round values in the units it shows, never at 624.4 or 1873.
TEST(NumberText, AxesAreLabelledAtRoundValues) {
    const struct {
        double lowest, highest;
        int mostTicks;
        double leastStep;
        const char* labels;
    } cases[] = {
        {0.0, 2497.5, 6, 0.0, "0 500 1000 1500 2000"},      // the whole chart, nm
        {551.0, 1102.0, 6, 0.0, "600 700 800 900 1000 1100"}, // --orders 2
        {300.0, 500.0, 6, 0.0, "300 350 400 450 500"},       // --range 300-500
        {0.0, 2497.5 / 30000.0, 6, 0.0, "0 0.02 0.04 0.06 0.08"},  // birefringence at 30 µm
        {0.0, 120.0, 7, 1.0, "0 20 40 60 80 100 120"},       // pixels counted
        {0.0, 3.0, 8, 1.0, "0 1 2 3"},                       // few: still whole counts
        {0.0, 563.4, 8, 0.0, "0 100 200 300 400 500"},       // pixels along a line
        {42.0, 42.0, 6, 0.0, "42"},
    };
    for (const auto& c : cases) {
        std::string labels;
        for (const double tick : roundTicks(c.lowest, c.highest, c.mostTicks, c.leastStep)) {
            labels += (labels.empty() ? "" : " ") + numberText(tick);
        }
        EXPECT_EQ(labels, c.labels) << c.lowest << " to " << c.highest;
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

// The one splitter of X,Y, X,Y,W,H, R,G,B and LAMBDA:DN,...: every comma splits, and an empty
// field is kept, so a reader can refuse "3,,4" or "3,4," by the count or the empty field.
TEST(NumberText, CommaFieldsSplitAtEveryComma) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"3,4", {"3", "4"}},        {"#d4a05a", {"#d4a05a"}},    {"", {""}},
        {"3,,4", {"3", "", "4"}},   {"3,4,", {"3", "4", ""}},    {",", {"", ""}},
        {"1, 2 ,3", {"1", " 2 ", "3"}}, {"500:0.009,600:0.0091", {"500:0.009", "600:0.0091"}},
    };
    for (const auto& [text, fields] : cases) {
        EXPECT_EQ(commaFields(text), fields) << text;
    }
}

}  // namespace
}  // namespace mavo
