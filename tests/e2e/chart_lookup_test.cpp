// mavo-chart lookup as a microscopist uses it: colours taken from the CSV the program writes are
// looked up again, as they are and as a darker photograph records them, within limits, with a
// section thickness; colours that no retardation shows are warned about; bad values refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart_plan.h"
#include "e2e/chart_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

struct Answer {
    double nm = 0.0;
    std::string order;
    std::string birefringence;  // empty without --thickness
    double distance = -1.0;
    std::string colour;
};

struct Lookup {
    int status = -1;
    std::string header;
    std::vector<Answer> answers;
    std::string errors;
    std::string output;
};

Lookup lookUp(const std::string& colour, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"lookup", colour});
    const ChartRun run = runChart(options);
    Lookup result;
    result.status = run.status;
    result.errors = run.errors;
    result.output = run.output;
    const std::vector<std::string> text = lines(run.output);
    if (text.size() < 2) {
        return result;
    }
    result.header = text[0];
    const bool withBirefringence = text[1].find("birefringence") != std::string::npos;
    for (size_t i = 2; i < text.size(); ++i) {
        std::istringstream in(text[i]);
        Answer answer;
        in >> answer.nm >> answer.order;
        if (withBirefringence) {
            in >> answer.birefringence;
        }
        in >> answer.distance >> answer.colour;
        EXPECT_FALSE(in.fail()) << text[i];
        result.answers.push_back(answer);
    }
    return result;
}

// The #rrggbb colour of every row of a chart, as the CSV gives it.
std::vector<std::string> csvColours(const std::string& illuminant, const std::string& colours) {
    const ChartRun run =
        runChart({"--illuminant", illuminant, "--colours", colours, "--output", "-"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> colour;
    const std::vector<std::string> text = lines(run.output);
    for (size_t i = 1; i < text.size(); ++i) {
        colour.push_back(splitFields(text[i]).back());
    }
    EXPECT_EQ(colour.size(), 1000u);
    return colour;
}

double rowNm(int row) { return 2.5 * row; }

std::string ordinalOf(int order) {
    return std::to_string(order) + (order == 1   ? "st"
                                    : order == 2 ? "nd"
                                    : order == 3 ? "rd"
                                                 : "th");
}

// The order of a retardation by the chart's marks.
int orderOf(double nm) { return static_cast<int>(std::floor(nm / kOrderSpacingNm)) + 1; }

// The sRGB transfer curve (IEC 61966-2-1), both ways, to darken a colour as less light would.
double decode(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}
double encode(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// `#rrggbb` with its light scaled by `share`, written R,G,B; a channel clips at 255, as a
// camera's does.
std::string withLight(const std::string& hex, double share) {
    std::string decimal;
    for (int channel = 0; channel < 3; ++channel) {
        const int level = std::stoi(hex.substr(1 + 2 * channel, 2), nullptr, 16);
        const long scaled =
            std::lround(255.0 * encode(std::min(1.0, share * decode(level / 255.0))));
        decimal += (channel > 0 ? "," : "") + std::to_string(scaled);
    }
    return decimal;
}

// Rows of the interference colours a thin section shows most (first-order grey, white, yellow
// and red; second- and third-order yellow, red, green, pink), under a daylight, a tungsten-like
// and the CIE A illuminant. Their colours are found nowhere else on the chart, also at another
// brightness.
struct Place {
    const char* illuminant;
    int row;
};
const Place kPlaces[] = {
    {"d65", 100}, {"d65", 140}, {"d65", 180}, {"d65", 212}, {"d65", 330}, {"d65", 420},
    {"d65", 560}, {"d32", 120}, {"d32", 150}, {"d32", 200}, {"d32", 350}, {"d32", 400},
    {"a", 130},   {"a", 190},   {"a", 340},   {"a", 430},
};

// Each place with its faithful colour from the CSV.
struct PlaceColour {
    std::string illuminant;
    int row;
    std::string colour;
};

std::vector<PlaceColour> placeColours() {
    std::vector<PlaceColour> found;
    for (const char* illuminant : {"d65", "d32", "a"}) {
        const std::vector<std::string> colours = csvColours(illuminant, "srgb");
        for (const Place& place : kPlaces) {
            if (std::string(place.illuminant) == illuminant &&
                place.row < static_cast<int>(colours.size())) {
                found.push_back({illuminant, place.row, colours[place.row]});
            }
        }
    }
    EXPECT_EQ(found.size(), std::size(kPlaces));
    return found;
}

TEST(ChartLookup, ARowsFaithfulColourIsFoundAtItsOwnRetardationByDefault) {
    for (const auto& [illuminant, row, colour] : placeColours()) {
        SCOPED_TRACE(illuminant + " row " + std::to_string(row));
        const Lookup found = lookUp(colour, {"--illuminant", illuminant});
        ASSERT_EQ(found.status, 0) << found.errors;
        EXPECT_EQ(found.errors, "") << "a colour of the chart is no cause for a warning";
        EXPECT_NE(found.header.find("srgb colours"), std::string::npos) << found.header;
        ASSERT_GE(found.answers.size(), 5u) << found.output;
        EXPECT_EQ(found.answers[0].distance, 0.0);
        EXPECT_EQ(found.answers[0].nm, rowNm(row)) << found.output;
        EXPECT_EQ(found.answers[0].colour, colour);
        EXPECT_EQ(found.answers[0].order, ordinalOf(orderOf(rowNm(row))));
    }
}

// With --colours chart, the colours of mavo's own chart (those the CSV of the chart mode gives).
TEST(ChartLookup, ARowsChartColourIsFoundThereWithChartColours) {
    const std::vector<std::string> colours = csvColours("d65", "chart");
    for (int row : {220, 384, 561, 903}) {  // colours that no other row of this chart shows
        SCOPED_TRACE(row);
        const Lookup found = lookUp(colours[row], {"--illuminant", "d65", "--colours", "chart"});
        ASSERT_EQ(found.status, 0) << found.errors;
        EXPECT_NE(found.header.find("chart colours"), std::string::npos) << found.header;
        ASSERT_GE(found.answers.size(), 5u) << found.output;
        EXPECT_EQ(found.answers[0].nm, rowNm(row));
        EXPECT_EQ(found.answers[0].distance, 0.0);
        EXPECT_EQ(found.answers[0].colour, colours[row]);
    }
}

// A photograph exposed for 60 % of the light records each channel's linear light at 60 %.
TEST(ChartLookup, ARowsColourAtSixtyPercentOfItsLightIsFoundThereDimmedOrAtAnyBrightness) {
    for (const auto& [illuminant, row, colour] : placeColours()) {
        const std::string darker = withLight(colour, 0.6);
        SCOPED_TRACE(illuminant + " row " + std::to_string(row) + ": " + darker);
        const Lookup found = lookUp(darker, {"--illuminant", illuminant, "--any-brightness"});
        ASSERT_EQ(found.status, 0) << found.errors;
        EXPECT_NE(found.header.find("any brightness"), std::string::npos) << found.header;
        ASSERT_FALSE(found.answers.empty()) << found.output;
        // The neighbouring rows differ by little more than the 8-bit rounding of the darkening.
        EXPECT_LE(std::abs(found.answers[0].nm - rowNm(row)), 5.0) << found.output;
        EXPECT_LT(found.answers[0].distance, 1.0) << found.output;
        EXPECT_EQ(found.errors, "");

        // By default a row may be dimmed, never brightened, as a grain off the diagonal shows
        // its colour: the darker colour is found at its row too.
        const Lookup dimmed = lookUp(darker, {"--illuminant", illuminant});
        ASSERT_EQ(dimmed.status, 0) << dimmed.errors;
        EXPECT_NE(dimmed.header.find("or dimmed"), std::string::npos) << dimmed.header;
        ASSERT_FALSE(dimmed.answers.empty()) << dimmed.output;
        // Its row is among the first two places: a pale colour of a higher order, dimmed less,
        // may come first (a white of the first order at 60 % is also a fourth-order grey).
        bool listed = false;
        for (std::size_t i = 0; i < std::min<std::size_t>(2, dimmed.answers.size()); ++i) {
            listed = listed || std::abs(dimmed.answers[i].nm - rowNm(row)) <= 5.0;
        }
        if (dimmed.errors.find("least retardation that fits") != std::string::npos) {
            // A grey of the first order: the grain on the diagonal is thinner, a lower bound.
            listed = listed || dimmed.answers[0].nm < rowNm(row);
        }
        EXPECT_TRUE(listed) << dimmed.output << dimmed.errors;

        // Brightened, the colour is no match for its row, which is never brightened to it
        // (unless the brightening clips: that is another colour).
        const std::string brighterColour = withLight(colour, 1.3);
        if (brighterColour.find("255") != std::string::npos) {
            continue;
        }
        const Lookup brighter = lookUp(brighterColour, {"--illuminant", illuminant});
        ASSERT_EQ(brighter.status, 0) << brighter.errors;
        for (const Answer& answer : brighter.answers) {
            if (std::abs(answer.nm - rowNm(row)) <= 5.0) {
                EXPECT_GT(answer.distance, 5.0) << brighter.output;
            }
        }
    }
}

// Neutral greys, as a camera leaves the first-order greys the eye's chart shows bluish: a
// brighter one is a higher retardation of the first order, the least that fits, and said to be a
// lower bound; the table keeps its form, the white of a high order listed after it.
TEST(ChartLookup, ABrighterNeutralGreyIsAHigherFirstOrderLowerBound) {
    double previous = 0.0;
    for (const char* grey : {"40,40,40", "100,100,100", "160,160,160", "200,200,200"}) {
        SCOPED_TRACE(grey);
        const Lookup found = lookUp(grey, {"--illuminant", "d65"});
        ASSERT_EQ(found.status, 0) << found.errors;
        ASSERT_GE(found.answers.size(), 2u) << found.output;
        EXPECT_EQ(found.answers[0].order, "1st") << found.output;
        EXPECT_GT(found.answers[0].nm, previous) << found.output;
        previous = found.answers[0].nm;
        EXPECT_NE(found.errors.find("is the least retardation that fits"), std::string::npos)
            << found.errors;
        EXPECT_EQ(found.errors.find("no retardation shows"), std::string::npos) << found.errors;
        const bool highOrderListed =
            std::any_of(found.answers.begin() + 1, found.answers.end(),
                        [](const Answer& answer) { return answer.nm > 1102.0; });
        EXPECT_TRUE(highOrderListed) << found.output;
    }
}

TEST(ChartLookup, OrdersAndRangeLimitTheAnswers) {
    const std::vector<std::string> colours = csvColours("d65", "srgb");
    const struct {
        std::vector<std::string> limits;
        double lowestNm, highestNm;  // inclusive
        const char* named;           // in the header
    } cases[] = {
        {{"--orders", "1"}, 0.0, kOrderSpacingNm - 0.01, "1st order"},
        {{"--orders", "2-3"}, kOrderSpacingNm, 3 * kOrderSpacingNm - 0.01, "2nd to 3rd orders"},
        {{"--orders=4-5"}, 3 * kOrderSpacingNm, 2497.5, "4th to 5th orders"},
        {{"--range", "300-900"}, 300.0, 900.0, "300 to 900 nm"},
        {{"--range=1000.5-1200"}, 1000.5, 1200.0, "1000.5 to 1200 nm"},
        {{"--orders", "2", "--range", "600-700"}, 600.0, 700.0, "600 to 700 nm"},
        {{"--thickness", "30", "--max-birefringence", "0.02"}, 0.0, 600.0, "0 to 600 nm"},
    };
    for (const auto& c : cases) {
        for (int row : {140, 330, 560}) {  // a 1st-, a 2nd- and a 3rd-order colour
            std::vector<std::string> options = c.limits;
            options.insert(options.end(), {"--illuminant", "d65"});
            const Lookup found = lookUp(colours[row], options);
            SCOPED_TRACE(c.named + std::string(", row ") + std::to_string(row));
            ASSERT_EQ(found.status, 0) << found.errors;
            EXPECT_NE(found.header.find(c.named), std::string::npos) << found.header;
            ASSERT_FALSE(found.answers.empty()) << found.output;
            for (const Answer& answer : found.answers) {
                EXPECT_GE(answer.nm, c.lowestNm) << found.output;
                EXPECT_LE(answer.nm, c.highestNm) << found.output;
                EXPECT_EQ(answer.order, ordinalOf(orderOf(answer.nm)));
            }
            const bool within = rowNm(row) >= c.lowestNm && rowNm(row) <= c.highestNm;
            if (within) {
                EXPECT_EQ(found.answers[0].nm, rowNm(row))
                    << "a row within the limits is still found";
                EXPECT_EQ(found.answers[0].distance, 0.0);
            }
        }
    }
}

TEST(ChartLookup, DecimalAndHexadecimalSpellingsAreTheSameColour) {
    const Lookup hex = lookUp("#f5e6a8", {"--illuminant", "d32"});
    ASSERT_EQ(hex.status, 0) << hex.errors;
    ASSERT_FALSE(hex.answers.empty());
    for (const char* spelling : {"f5e6a8", "F5E6A8", "245,230,168", "245, 230, 168"}) {
        SCOPED_TRACE(spelling);
        const Lookup other = lookUp(spelling, {"--illuminant", "d32"});
        EXPECT_EQ(other.status, 0) << other.errors;
        EXPECT_EQ(other.output, hex.output);
    }
}

// The significant digits of a plain decimal: from the first non-zero digit on.
int significantDigits(const std::string& text) {
    const size_t first = text.find_first_of("123456789");
    if (first == std::string::npos) {
        return 0;
    }
    return static_cast<int>(std::count_if(text.begin() + static_cast<long>(first), text.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }));
}

TEST(ChartLookup, ThicknessAddsTheBirefringenceOfEachRetardation) {
    const std::vector<std::string> colours = csvColours("d65", "srgb");
    // 750 nm in a 30 µm section: 0.0250, three significant digits with the last zero kept.
    const Lookup standard = lookUp(colours[300], {"--illuminant", "d65", "--thickness", "30"});
    ASSERT_EQ(standard.status, 0) << standard.errors;
    ASSERT_FALSE(standard.answers.empty());
    EXPECT_EQ(standard.answers[0].nm, 750.0);
    EXPECT_EQ(standard.answers[0].birefringence, "0.0250");
    EXPECT_NE(standard.header.find("30 µm"), std::string::npos) << standard.header;

    for (const char* thickness : {"30", "12.5", "0.7", "250"}) {
        for (int row : {40, 212, 330, 700}) {
            SCOPED_TRACE(std::string(thickness) + " µm, row " + std::to_string(row));
            const Lookup found =
                lookUp(colours[row], {"--illuminant", "d65", "--thickness", thickness});
            ASSERT_EQ(found.status, 0) << found.errors;
            ASSERT_FALSE(found.answers.empty());
            for (const Answer& answer : found.answers) {
                const double expected = answer.nm / (1000.0 * std::stod(thickness));
                EXPECT_EQ(significantDigits(answer.birefringence),
                          std::max(3, static_cast<int>(std::floor(std::log10(expected))) + 1))
                    << answer.birefringence;
                const double lastDigit = std::pow(10.0, std::floor(std::log10(expected)) - 2);
                EXPECT_LE(std::abs(std::stod(answer.birefringence) - expected),
                          0.5 * lastDigit + 1e-12)
                    << answer.birefringence << " for " << answer.nm << " nm";
            }
        }
    }
}

// A thickness far below any section still gives the right birefringence, to three significant
// digits with an exponent, in the column under its heading.
TEST(ChartLookup, BirefringenceOfAnyThicknessIsRightAndInItsColumn) {
    for (const char* thickness : {"1e-300", "1e-12", "10000"}) {
        SCOPED_TRACE(thickness);
        const Lookup found = lookUp("f5e6a8", {"--illuminant", "d32", "--thickness", thickness});
        ASSERT_EQ(found.status, 0) << found.errors;
        ASSERT_FALSE(found.answers.empty());
        const std::vector<std::string> text = lines(found.output);
        const std::size_t columnEnd = text[1].find("birefringence") + std::string("birefringence").size();
        for (std::size_t i = 0; i < found.answers.size(); ++i) {
            const Answer& answer = found.answers[i];
            const double expected = answer.nm / (1000.0 * std::stod(thickness));
            EXPECT_LE(std::abs(std::stod(answer.birefringence) / expected - 1.0), 0.005)
                << answer.birefringence << " for " << answer.nm << " nm";
            EXPECT_EQ(text[i + 2].find(answer.birefringence) + answer.birefringence.size(), columnEnd)
                << text[i + 2];
        }
    }
}

TEST(ChartLookup, AColourNoRetardationShowsIsAnsweredWithAWarning) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                    {"--any-brightness"},
                                                    {"--colours", "chart", "--illuminant", "a"}}) {
        SCOPED_TRACE(options.empty() ? "" : options[0]);
        const Lookup blue = lookUp("#0000ff", options);
        EXPECT_EQ(blue.status, 0) << blue.errors;
        EXPECT_GE(blue.answers.size(), 5u) << "the list is still printed";
        ASSERT_FALSE(blue.answers.empty());
        EXPECT_GT(blue.answers[0].distance, 10.0);
        EXPECT_EQ(
            blue.errors.rfind("mavo-chart: warning: no retardation shows a colour like #0000ff", 0),
            0u)
            << blue.errors;
        EXPECT_EQ(std::count(blue.errors.begin(), blue.errors.end(), '\n'), 1) << blue.errors;
    }
}

// Limits that hold only rows too dark to carry a hue leave nothing to compare at any brightness.
TEST(ChartLookup, NothingBrightEnoughWithinTheLimitsIsSaid) {
    const Lookup found = lookUp("f5e6a8", {"--any-brightness", "--range", "0-10"});
    EXPECT_EQ(found.status, 0) << found.errors;
    EXPECT_TRUE(found.answers.empty()) << found.output;
    EXPECT_NE(found.header.find("0 to 10 nm"), std::string::npos) << found.header;
    EXPECT_EQ(found.errors.rfind(
                  "mavo-chart: warning: no retardation within the limits is bright enough", 0),
              0u)
        << found.errors;
}

TEST(ChartLookup, BadValuesGetOneLineOnStandardErrorAndStatusTwo) {
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"lookup", "ffffff", "--thickness", "0"}, "--thickness needs a positive number"},
        {{"lookup", "ffffff", "--thickness", "-30"}, "--thickness needs a positive number"},
        {{"lookup", "ffffff", "--thickness", "30um"}, "not '30um'"},
        {{"lookup", "ffffff", "--thickness", "nan"}, "not 'nan'"},
        {{"lookup", "ffffff", "--orders", "0"}, "--orders needs an order from 1"},
        {{"lookup", "ffffff", "--orders", "0-2"}, "--orders needs an order from 1"},
        {{"lookup", "ffffff", "--orders", "1.5"}, "not '1.5'"},
        {{"lookup", "ffffff", "--orders", "two"}, "not 'two'"},
        {{"lookup", "ffffff", "--orders", "3-1"}, "'3-1' is reversed"},
        {{"lookup", "ffffff", "--orders", "9"}, "no retardation of the chart"},
        {{"lookup", "ffffff", "--range", "900-300"}, "'900-300' is reversed"},
        {{"lookup", "ffffff", "--range", "300"}, "--range needs two retardations"},
        {{"lookup", "ffffff", "--range", "-5-300"}, "--range needs two retardations"},
        {{"lookup", "ffffff", "--range", "a-b"}, "not 'a-b'"},
        {{"lookup", "ffffff", "--range", "3000-4000"}, "no retardation of the chart"},
        {{"lookup", "ffffff", "--orders", "1", "--range", "600-700"},
         "no retardation of the chart"},
        {{"lookup", "256,0,0"}, "malformed colour '256,0,0'"},
        {{"lookup", "1,2"}, "malformed colour '1,2'"},
        {{"lookup", "1,2,3,4"}, "malformed colour '1,2,3,4'"},
        {{"lookup", "1,,3"}, "malformed colour '1,,3'"},
        {{"lookup", "1,-2,3"}, "malformed colour '1,-2,3'"},
        {{"lookup", "#12345"}, "malformed colour '#12345'"},
        {{"lookup", "#000000", "--any-brightness"}, "too dark to compare at any brightness"},
        {{"lookup", "ffffff", "--any-brightness", "--any-brightness"},
         "'--any-brightness' given twice"},
        {{"lookup", "ffffff", "--any-brightness=yes"}, "option '--any-brightness' takes no value"},
        {{"--thickness", "30", "--output", "-"}, "unknown option '--thickness' here: it is an option of lookup"},
        {{"--any-brightness", "--output", "-"}, "unknown option '--any-brightness' here: it is an option of lookup"},
        {{"lookup"}, "lookup needs a colour"},
        {{"lookup", "#123456", "#654321"}, "lookup takes one colour, not '#654321'"},
        {{"lookup", "red"}, "malformed colour 'red'"},
        {{"lokup", "ffffff"}, "unknown command 'lokup': did you mean lookup?"},
        {{"lookup", "ffffff", "--colour", "srgb"}, "unknown option '--colour': did you mean --colours?"},
        {{"lookup", "#123456", "--output", "x.csv"},
         "unknown option '--output' here: it is an option of the chart, michel-levy, map, profile, "
         "calibrate or grains"},
        {{"chart.png"}, "unexpected argument 'chart.png'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        expectRefusal(runChart(c.arguments), c.reason);
    }
}

}  // namespace
}  // namespace mavo::testing
