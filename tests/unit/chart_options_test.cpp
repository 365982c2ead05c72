// mavo-chart's command line: what each option sets, and the one-line reasons for refusing one.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "colorimetry/illuminant_choices.h"
#include "export/chart_options.h"

namespace mavo {
namespace {

// Checks parseOptions by feeding it command lines and comparing the ChartOptions it returns or the
// UsageError it throws. The tests go through `parse`, which puts the program's name in front, as
// in a real argv, so they list only the words a user types. They cover defaults, the spellings of
// values, the options for lookup and the refusals. The illuminant tests loop over
// illuminantChoices, so an entry added to that table is checked against the parser, the help and
// the error text without a change here.
ChartOptions parse(std::vector<const char*> words) {
    words.insert(words.begin(), "mavo-chart");
    return parseOptions(static_cast<int>(words.size()), words.data());
}

TEST(ChartOptions, DefaultsAreTheProgramsChart) {
    // An empty command line is refused, so --output is given; the other values are defaults,
    // except the format, which follows from the ending of the file name.
    const ChartOptions options = parse({"--output", "c.png"});
    EXPECT_EQ(options.command, Command::chart);
    EXPECT_EQ(options.illuminantCode, 10);
    EXPECT_EQ(options.observerCode, 1);
    EXPECT_EQ(options.colours, ColourMode::chart);
    EXPECT_EQ(options.format, OutputFormat::png);
}

// The words of `text` from `from` up to the first `to`: runs of letters and digits.
std::set<std::string> wordsBetween(const std::string& text, const std::string& from, const std::string& to) {
    // The words of `from` itself are included: "use a, b5\n" between "use" and the newline gives
    // use, a and b5. If `from` is missing, start is npos, the loop does not run and the set is
    // empty.
    const size_t start = text.find(from);
    const size_t end = text.find(to, start);
    std::set<std::string> words;
    std::string word;
    // The loop runs one step past the last character wanted, so that reaching `to` ends the word
    // in progress. Without `to`, end is npos and the text's own end stops the loop.
    for (size_t i = start; i <= end && i < text.size(); ++i) {
        if (i < end && std::isalnum(static_cast<unsigned char>(text[i]))) {
            word += text[i];
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    // A word that touches the end of the text has met no separator, so it is still waiting here.
    if (!word.empty()) {
        words.insert(word);
    }
    return words;
}

TEST(ChartOptions, HelpAndErrorsNameEveryIlluminant) {
    // Stays empty if nothing is thrown; errorNames is then empty too and the count for each
    // illuminant fails.
    std::string wrong;
    try {
        parse({"--illuminant", "d66", "--output", "-"});
    } catch (const UsageError& error) {
        wrong = error.what();
    }
    const std::set<std::string> helpNames = wordsBetween(usageText(), "--illuminant NAME", "default");
    // The message is a single line, so no newline is found and the words run to its end.
    const std::set<std::string> errorNames = wordsBetween(wrong, "use", "\n");
    for (const IlluminantChoice& choice : illuminantChoices) {
        SCOPED_TRACE(choice.shortName);
        EXPECT_EQ(helpNames.count(choice.shortName), 1u);
        EXPECT_EQ(errorNames.count(choice.shortName), 1u) << wrong;
    }
    EXPECT_NE(usageText().find("default d68"), std::string::npos);
}

TEST(ChartOptions, EveryIlluminantOfTheSetupDialogByItsShortName) {
    for (const IlluminantChoice& choice : illuminantChoices) {
        SCOPED_TRACE(choice.shortName);
        EXPECT_EQ(parse({"--illuminant", choice.shortName, "--output", "-"}).illuminantCode, choice.code);
        // The joined form, option and value in one word. The string owns the characters that parse
        // reads through the pointer.
        const std::string upper = "--illuminant=" + std::string(choice.shortName);
        EXPECT_EQ(parse({upper.c_str(), "--output=-"}).illuminantCode, choice.code);
    }
}

TEST(ChartOptions, ValuesOfEachOption) {
    const ChartOptions options =
        parse({"--observer", "10", "--colours=srgb", "--output", "Chart.CSV", "--illuminant", "D65"});
    // The stored code is not the number typed: 10 becomes code 2, while the default is code 1.
    EXPECT_EQ(options.observerCode, 2);
    EXPECT_EQ(options.colours, ColourMode::srgb);
    // The ending is matched without regard to case, but the name itself is kept as typed.
    EXPECT_EQ(options.format, OutputFormat::csv);
    EXPECT_EQ(options.output, "Chart.CSV");
    EXPECT_EQ(options.illuminantCode, 1);

    const ChartOptions lookup = parse({"lookup", "#A0b1C2", "--colours", "srgb"});
    EXPECT_EQ(lookup.command, Command::lookup);
    // Three spellings are accepted: hex digits of either case with a #, hex without it, and
    // decimal parts. 255 is 0xff and 127 is 0x7f, so the next two lines expect the same colour.
    EXPECT_EQ(lookup.lookupColour, (Rgb8{0xa0, 0xb1, 0xc2}));
    EXPECT_EQ(parse({"lookup", "00ff7f"}).lookupColour, (Rgb8{0, 0xff, 0x7f}));
    EXPECT_EQ(parse({"lookup", "0,255,127"}).lookupColour, (Rgb8{0, 0xff, 0x7f}));
    // --help and --version decide the command even after other valid options, and --version needs
    // no --output.
    EXPECT_EQ(parse({"--output", "x.png", "--help"}).command, Command::help);
    EXPECT_EQ(parse({"--version"}).command, Command::version);
    EXPECT_EQ(parse({"--illuminant", "d65", "--version"}).command, Command::version);
}

// A colour seen at the microscope is compared with what the eye sees, unless the chart's colours
// are asked for.
TEST(ChartOptions, LookupComparesFaithfulColoursUnlessTheChartsAreAsked) {
    const ChartOptions plain = parse({"lookup", "f5e6a8"});
    EXPECT_EQ(plain.colours, ColourMode::srgb);
    EXPECT_EQ(plain.comparison, Comparison::asTheyAre);
    EXPECT_FALSE(plain.thicknessUm.has_value());
    // With neither --orders nor --range given, both ends of the scale are admitted.
    EXPECT_TRUE(plain.lookupLimits.admits(0.0));
    EXPECT_TRUE(plain.lookupLimits.admits(2497.5));
    EXPECT_EQ(parse({"lookup", "f5e6a8", "--colours", "chart"}).colours, ColourMode::chart);
    EXPECT_EQ(parse({"--output", "-"}).colours, ColourMode::chart);
}

TEST(ChartOptions, LookupsOwnOptions) {
    const ChartOptions options = parse({"lookup", "f5e6a8", "--thickness", "30", "--orders=2-3",
                                        "--range", "600-1200.5", "--any-brightness"});
    // An optional that holds nothing compares unequal to 30.0, so a missing thickness fails here
    // without a separate check.
    EXPECT_EQ(options.thicknessUm, 30.0);
    EXPECT_EQ(options.comparison, Comparison::anyBrightness);
    const struct {
        double nm;
        bool admitted;
    } cases[] = {{550.0, false}, {600.0, true}, {552.5, false}, {1200.0, true}, {1202.5, false}};
    // Both limits apply together. 552.5 is past the first order, as the checks on `first` show,
    // but below 600, so the range refuses it; 1200 is within 1200.5 and 1202.5 is not.
    for (const auto& c : cases) {
        EXPECT_EQ(options.lookupLimits.admits(c.nm), c.admitted) << c.nm;
    }
    const LookupLimits first = parse({"lookup", "f5e6a8", "--orders", "1"}).lookupLimits;
    EXPECT_TRUE(first.admits(550.0));
    EXPECT_FALSE(first.admits(552.5));
}

TEST(ChartOptions, RefusesWhatItCannotDoWithAReason) {
    // Each row pairs the words with a part of the message expected. A shortened option such as
    // --colour is refused, not completed, and a repeated option is refused even with the same
    // value or when one is joined with = and the other is not.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--colour", "srgb", "--output", "-"}, "unknown option '--colour'"},
        {{"-o", "x.png"}, "unknown option '-o'"},
        {{"--illuminant", "d66", "--output", "-"}, "unknown illuminant 'd66'"},
        {{"--illuminant", "c", "--output", "-"}, "unknown illuminant 'c'"},
        {{"--observer", "5", "--output", "-"}, "unknown observer '5'"},
        {{"--colours", "rgb", "--output", "-"}, "unknown colours 'rgb'"},
        {{"--output", "chart.jpg"}, "cannot tell the format of 'chart.jpg'"},
        {{"--output"}, "'--output' needs a value"},
        {{}, "say where the chart goes"},
        {{"chart.png"}, "unexpected argument 'chart.png'"},
        {{"lookup"}, "lookup needs a colour"},
        {{"lookup", "#12345"}, "malformed colour '#12345'"},
        {{"lookup", "#12345g"}, "malformed colour '#12345g'"},
        {{"lookup", "red"}, "malformed colour 'red'"},
        {{"lookup", "#123456", "#654321"}, "lookup takes one colour"},
        {{"lookup", "#123456", "--output", "x.csv"}, "--output is for the chart"},
        {{"--orders", "1", "--output", "x.csv"}, "--orders is for lookup"},
        {{"lookup", "#123456", "--range", "5-2"}, "'5-2' is reversed"},
        {{"--output", "a.png", "--output", "b.png"}, "option '--output' given twice"},
        {{"--output=a.png", "--output", "-"}, "option '--output' given twice"},
        {{"--illuminant", "d65", "--illuminant=d65", "--output", "-"}, "option '--illuminant' given twice"},
        {{"--observer", "2", "--output", "-", "--observer", "10"}, "option '--observer' given twice"},
        {{"--colours", "srgb", "--colours", "chart", "--output", "-"}, "option '--colours' given twice"},
        {{"--version=1"}, "unknown option '--version'"},
    };
    for (const auto& [words, reason] : cases) {
        SCOPED_TRACE(reason);
        try {
            // The vector is passed by value, so inserting the program's name leaves the table's
            // row as it was.
            parse(words);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            // Only a fragment has to match, so the rest of the message can change; the message
            // must still be a single line.
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace mavo
