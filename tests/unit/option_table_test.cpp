// The one option engine and the options the commands share: what a command line sets, and the
// one-line reasons for refusing one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/common_options.h"
#include "cli/option_table.h"
#include "cli/usage_error.h"
#include "colorimetry/illuminant_choices.h"

namespace mavo {
namespace {

// A command of every kind of option, shared ones included.
struct Values {
    // The options joined in from lightOptions and limitOptions fill light and limits; the three
    // setters in table() fill the fields below them.
    Light light;
    LookupLimits limits;
    // Empty until --output is applied, which is how the --help cases tell that no setter ran.
    std::string output;
    bool quiet = false;
    // Appended to, not overwritten, so repeated marks keep their order on the command line.
    std::vector<std::string> marks;
};

// Built on the first call and shared by every test after it. The three setters written here write
// only to the Values they are handed, so one reading leaves nothing in them for the next.
const std::vector<Option<Values>>& table() {
    static const std::vector<Option<Values>> options = joined(
        joined(lightOptions<Values>(ColourMode::chart), limitOptions<Values>()),
        {{{"--output", "-o", OptionKind::value, "FILE", "where it goes"},
          [](Values& v, const std::string& s) { v.output = s; }},
         {{"--quiet", nullptr, OptionKind::flag, nullptr, "say nothing"},
          [](Values& v, const std::string&) { v.quiet = true; }},
         {{"--mark", nullptr, OptionKind::repeatable, "NAME", "a mark; repeatable"},
          [](Values& v, const std::string& s) { v.marks.push_back(s); }}});
    return options;
}

// Names the command that has an option this one lacks. A name turns the refusal of --dpi into "it
// is an option of michel-levy"; the empty string leaves the plain "unknown option".
std::string elsewhere(const std::string& option) { return option == "--dpi" ? "michel-levy" : ""; }

// "test" is the command name the refusals quote, as in "(see test --help)". A refused line throws
// UsageError, so only an accepted one returns.
ReadCommandLine read(const std::vector<std::string>& words, Values& values) {
    return applyCommandLine(table(), words, "test", values, elsewhere);
}

TEST(OptionTable, EachKindOfOptionInEachSpelling) {
    Values values;
    // Values come both as the next word and after "=", and "a b" shows that a space does not split
    // one. The second --quiet is no repeat, which would be refused: it follows "--", so it is an
    // operand.
    const ReadCommandLine line =
        read({"in.png", "--output=a b", "--quiet", "--mark", "x", "--mark=y", "--illuminant", "D65",
              "--observer=10", "--colours", "srgb", "--orders", "2-3", "--range=600-1200.5", "-",
              "--", "--quiet"},
             values);
    EXPECT_EQ(line.request, Request::run);
    // A lone "-" is an operand too, while the "--" that ends the options is dropped.
    EXPECT_EQ(line.operands, (std::vector<std::string>{"in.png", "-", "--quiet"}));
    EXPECT_EQ(values.output, "a b");
    EXPECT_TRUE(values.quiet);
    EXPECT_EQ(values.marks, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(values.light.illuminantCode, 1);
    // The observer is held as a code, not in degrees: 10 becomes 2, and 1 is the default.
    EXPECT_EQ(values.light.observerCode, 2);
    EXPECT_EQ(values.light.coloursOr(ColourMode::chart), ColourMode::srgb);
    // --orders 2-3 and --range=600-1200.5 hold together. Order 2 starts at 551 nm, so 552.5 passes
    // the orders but falls below 600; 1202.5 is still in order 3 but lies past 1200.5.
    const struct {
        double nm;
        bool admitted;
    } cases[] = {{550.0, false}, {600.0, true}, {552.5, false}, {1200.0, true}, {1202.5, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(values.limits.admits(c.nm), c.admitted) << c.nm;
    }
    // The alias needs a reading of its own: -o and --output count as one option, and both on one
    // line are refused as given twice.
    Values alias;
    read({"-o", "x.png"}, alias);
    EXPECT_EQ(alias.output, "x.png");
}

TEST(OptionTable, DefaultsWhenNothingIsGiven) {
    Values values;
    read({}, values);
    EXPECT_EQ(values.light.illuminantCode, defaultIlluminant().code);
    EXPECT_EQ(values.light.observerCode, 1);
    // Left empty rather than set to a mode, so a caller can tell "not given" from a choice and
    // supply its own default through coloursOr.
    EXPECT_FALSE(values.light.colours.has_value());
    // With no limits, both ends of the chart are admitted, 0 and 2497.5 nm.
    EXPECT_TRUE(values.limits.admits(0.0));
    EXPECT_TRUE(values.limits.admits(2497.5));
}

// --help and --version end the command line: what follows is not read, nothing is applied.
TEST(OptionTable, HelpAndVersionEndTheCommandLine) {
    // The third line ends in an --illuminant without its value, which would be refused if it were
    // read. The last has a bad value before --help and still gives help, so values must not be
    // checked until the whole line has been scanned.
    const std::pair<std::vector<std::string>, Request> cases[] = {
        {{"--output", "x", "--help", "--bogus"}, Request::help},
        {{"-h"}, Request::help},
        {{"--illuminant", "d65", "--version", "--illuminant"}, Request::version},
        {{"--illuminant", "nonsense", "--help"}, Request::help},
    };
    for (const auto& [words, request] : cases) {
        Values values;
        EXPECT_EQ(read(words, values).request, request);
        // The first case gives --output x ahead of --help; a setter run during the scan would show
        // here.
        EXPECT_TRUE(values.output.empty());
        EXPECT_EQ(values.light.illuminantCode, defaultIlluminant().code);
    }
}

TEST(OptionTable, EveryIlluminantOfTheSetupDialogByItsShortName) {
    for (const IlluminantChoice& choice : illuminantChoices) {
        SCOPED_TRACE(choice.shortName);
        EXPECT_EQ(illuminantCodeOf(choice.shortName), choice.code);
        std::string upper = choice.shortName;
        for (char& c : upper) {
            // std::toupper is undefined for a negative char, hence the cast to unsigned char
            // first.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(illuminantCodeOf(upper), choice.code);
        // The help and the refusal both name every illuminant.
        EXPECT_NE(illuminantDescription().help.find(choice.shortName), std::string::npos);
    }
    try {
        illuminantCodeOf("d66");
        ADD_FAILURE() << "d66 accepted";
    } catch (const UsageError& error) {
        for (const IlluminantChoice& choice : illuminantChoices) {
            // The space in front makes the name start a word; a bare "a" would be found in the
            // middle of almost any other.
            EXPECT_NE(std::string(error.what()).find(std::string(" ") + choice.shortName),
                      std::string::npos)
                << choice.shortName;
        }
    }
}

// The CIE's LEDs are named as the eleven are, in any case, and reach the engine with their own
// tables; the setup dialog's illuminants stay the eleven.
TEST(OptionTable, TheCieLedsByTheirShortNamesBesideTheEleven) {
    for (const IlluminantChoice& led : ledIlluminantChoices) {
        SCOPED_TRACE(led.shortName);
        EXPECT_EQ(illuminantCodeOf(led.shortName), led.code);
        EXPECT_EQ(illuminantCodeOf(led.label), led.code) << "LED-B1 as the CIE writes it";
        EXPECT_NE(illuminantDescription().help.find(led.shortName), std::string::npos);
        EXPECT_EQ(offeredIlluminant(led.code), nullptr);
        EXPECT_EQ(illuminantTable(led.code), nullptr) << "no code of the desktop program";
        Values values;
        read({"--illuminant", led.label}, values);
        const Illuminant light = illuminantOf(values.light);
        // Fatal, unlike the checks around it, because the next line dereferences the pointer.
        ASSERT_NE(chartTableOf(light), nullptr);
        // The tables are indexed from the first LED code, so the LED codes must run without gaps
        // in the order of ledSpd.
        EXPECT_EQ(*chartTableOf(light), ledSpd[led.code - kFirstLedCode]);
        // The light was asked for by its label, yet it is reported by its short name.
        EXPECT_EQ(illuminantNameOf(values.light), led.shortName);
    }
}

TEST(OptionTable, RefusesWhatItCannotDoWithAReason) {
    // Each reason need only be a part of the message, so a row quotes just the words that matter
    // to it. Repeats are counted across spellings, and the message quotes the later one:
    // --output=a then -o b names '-o'. In the last row -5-10 is taken as the value of --range
    // despite its leading dash, and refused as a range.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--colour", "srgb"}, "unknown option '--colour': did you mean --colours? (see test --help)"},
        {{"--ouptut", "a"}, "unknown option '--ouptut': did you mean --output?"},
        {{"--help-me"}, "unknown option '--help-me' (see test --help)"},
        {{"--dpi", "100"}, "unknown option '--dpi' here: it is an option of michel-levy"},
        {{"-x"}, "unknown option '-x'"},
        {{"--illuminant", "d66"}, "unknown illuminant 'd66'"},
        {{"--illuminant", "c"}, "unknown illuminant 'c'"},
        {{"--illuminant", "led"}, "did you mean one of the CIE's typical LEDs, led-b1, led-b2"},
        {{"--illuminant", "led-b6"}, "unknown illuminant 'led-b6': use eew, d32"},
        {{"--illuminant", "led-b0"}, "d95 or a, or an LED, led-b1 ... led-v2"},
        {{"--lamp", "a.csv", "--illuminant", "d65"},
         "--illuminant and --lamp both give the light: give one"},
        {{"--illuminant", "LED-B1", "--lamp=a.csv"},
         "--illuminant and --lamp both give the light: give one"},
        {{"--lamp", "a.csv", "--lamp", "b.csv"}, "option '--lamp' given twice"},
        {{"--observer", "5"}, "unknown observer '5'"},
        {{"--colours", "rgb"}, "unknown colours 'rgb'"},
        {{"--output"}, "option '--output' needs a value"},
        {{"--quiet=yes"}, "option '--quiet' takes no value"},
        {{"--version=1"}, "unknown option '--version'"},
        {{"--output", "a", "--output", "b"}, "option '--output' given twice"},
        {{"--output=a", "-o", "b"}, "option '-o' given twice"},
        {{"--quiet", "--quiet"}, "option '--quiet' given twice"},
        {{"--illuminant", "d65", "--illuminant=d65"}, "option '--illuminant' given twice"},
        {{"--orders", "0"}, "--orders needs an order from 1"},
        {{"--orders", "3-2"}, "'3-2' is reversed"},
        {{"--orders", "1-x"}, "--orders needs an order from 1"},
        {{"--range", "5-2"}, "'5-2' is reversed"},
        {{"--range", "300"}, "--range needs two retardations"},
        {{"--range", "-5-10"}, "--range needs two retardations"},
    };
    for (const auto& [words, reason] : cases) {
        SCOPED_TRACE(reason);
        Values values;
        try {
            read(words, values);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(OptionTable, ThicknessIsPositiveAndAtMostACentimetre) {
    EXPECT_EQ(thicknessOf("--thickness", "30"), 30.0);
    // There is no smallest thickness: anything above zero is accepted, however thin.
    EXPECT_EQ(thicknessOf("--thickness", "1e-300"), 1e-300);
    // The upper limit itself is allowed, 10000 µm being one centimetre; 10000.5 below is refused.
    EXPECT_EQ(thicknessOf("--thickness", "10000"), kLargestThicknessUm);
    for (const char* wrong : {"0", "-30", "10000.5", "thirty", ""}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(thicknessOf("--thickness", wrong), UsageError);
    }
}

// Every option of the table, --help and --version in the help, each paragraph beside its option
// within the column limit.
TEST(OptionTable, HelpListsEveryOptionWithinTheColumns) {
    const std::string help = optionsHelp(descriptionsOf(table()));
    // The two spaces after each entry are the least gap before its paragraph, and they also stop a
    // name from matching the start of a longer one.
    for (const char* line : {"  --illuminant NAME  ", "  --output FILE, -o  ", "  --quiet  ",
                             "  --mark NAME  ", "  --help, -h  ", "  --version  ",
                             "  --orders N|N-M  ", "  --range LO-HI  "}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        const std::string line = help.substr(start, end - start);
        EXPECT_LE(line.size(), static_cast<std::size_t>(kHelpColumns) + 2) << line;  // µ is 2 bytes
        start = end + 1;
    }
    // Starting at column 76, "aaa" reaches 79 and " bbb" would reach 83, so the line breaks there
    // and goes on after an indent of 4.
    EXPECT_EQ(wrapped("aaa bbb", 76, 4), "aaa\n    bbb");
}

}  // namespace
}  // namespace mavo
