// The words a newcomer types at mavo-chart, through the real program: help asked for in each way
// git takes it (help COMMAND, -h COMMAND), suggestions for a shortened or half-remembered option,
// the US spelling "color", and lamps named by their kind rather than by an illuminant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/chart_run.h"

namespace mavo::testing {
namespace {

// Each way of asking shows the same text as the command's own --help; with no command named, the
// chart's, which lists the commands.
TEST(ChartWords, HelpIsShownForTheCommandItNames) {
    const struct {
        std::vector<std::string> asked;
        std::vector<std::string> same;  // the --help it must equal
        const char* usage;              // the usage line that text starts with
    } cases[] = {
        {{"help", "map"}, {"map", "--help"}, "Usage: mavo-chart map IMAGE"},
        {{"-h", "map"}, {"map", "--help"}, "Usage: mavo-chart map IMAGE"},
        {{"--help", "map"}, {"map", "--help"}, "Usage: mavo-chart map IMAGE"},
        {{"-h", "profile", "--from", "1,2"}, {"profile", "--help"}, "Usage: mavo-chart profile"},
        {{"help", "michel-levy"}, {"michel-levy", "-h"}, "Usage: mavo-chart michel-levy"},
        {{"help", "color"}, {"colour", "--help"}, "Usage: mavo-chart colour"},
        {{"help"}, {"--help"}, "Usage: mavo-chart [OPTION]... --output FILE"},
        {{"help", "help"}, {"--help"}, "Usage: mavo-chart [OPTION]... --output FILE"},
        {{"-h", "--output", "x.png"}, {"--help"}, "Usage: mavo-chart [OPTION]... --output FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.front() + (c.asked.size() > 1 ? " " + c.asked[1] : ""));
        const ChartRun asked = runChart(c.asked);
        const ChartRun same = runChart(c.same);
        EXPECT_EQ(asked.status, 0) << asked.errors;
        EXPECT_EQ(asked.errors, "");
        EXPECT_EQ(asked.output.rfind(c.usage, 0), 0u) << asked.output;
        EXPECT_EQ(asked.output, same.output);
    }
}

// A word that names no command, or a second one, is refused in one line with status 2; a near
// word is suggested.
TEST(ChartWords, HelpOfNoCommandIsRefused) {
    const struct {
        std::vector<std::string> words;
        const char* reason;
    } cases[] = {
        {{"help", "mapp"}, "unknown command 'mapp': did you mean map? (see mavo-chart --help)"},
        {{"-h", "lokup"}, "unknown command 'lokup': did you mean lookup?"},
        {{"--help", "prof"}, "unknown command 'prof': did you mean profile?"},
        {{"help", "frobnicate"}, "unknown command 'frobnicate' (see mavo-chart --help)"},
        {{"help", "map", "profile"}, "help takes one command, not 'profile' too"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        expectRefusal(runChart(c.words), c.reason);
    }
}

// What is suggested, and what is not: a shortening suggests the one option it begins (never
// taken silently), a word sharing most of an option's stem suggests it, an unrelated word nothing.
// A lamp named by its kind is told which illuminant stands for it.
TEST(ChartWords, SuggestionsFollowWhatWasMeant) {
    const struct {
        std::vector<std::string> words;
        const char* reason;
        bool suggests;  // false: no "did you mean" at all
    } cases[] = {
        {{"--out", "chart.png"}, "unknown option '--out': did you mean --output?", true},
        {{"--illum", "d65", "--output", "-"}, "did you mean --illuminant?", true},
        {{"lookup", "ffffff", "--thick", "30"}, "unknown option '--thick': did you mean --thickness?",
         true},
        {{"colour", "--retardation", "100", "--polariser", "crossed"},
         "unknown option '--polariser': did you mean --polars?", true},
        {{"colour", "--retardation", "100", "--polarizer", "crossed"},
         "unknown option '--polarizer': did you mean --polars?", true},
        {{"lookup", "ffffff", "--orientation", "45"}, "unknown option '--orientation'", false},
        {{"--frobnicate", "--output", "-"}, "unknown option '--frobnicate'", false},
        {{"--p", "crossed", "--output", "-"}, "unknown option '--p'", false},
        {{"--illuminant", "halogen", "--output", "-"},
         "unknown illuminant 'halogen': a tungsten-halogen lamp is CIE A, so use --illuminant a",
         false},
        {{"lookup", "ffffff", "--illuminant", "Tungsten"}, "so use --illuminant a", false},
        {{"--illuminant", "led", "--output", "-"},
         "unknown illuminant 'led': did you mean one of the CIE's typical LEDs, led-b1, led-b2, "
         "led-b3, led-b4, led-b5, led-bh1, led-rgb1, led-v1 or led-v2", true},
        {{"colour", "--retardation", "100", "--illuminant", "LED"},
         "Or give the lamp's own spectrum with --lamp FILE.csv", true},
        {{"--illuminant", "sunset", "--output", "-"}, "unknown illuminant 'sunset': use eew,", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const ChartRun run = runChart(c.words);
        expectRefusal(run, c.reason);
        EXPECT_EQ(run.errors.find("did you mean") != std::string::npos, c.suggests) << run.errors;
    }
}

// The US spelling is read as the program's own: the command color is colour, the option --colors
// --colours, with the same output.
TEST(ChartWords, TheUsSpellingOfColourIsTaken) {
    const struct {
        std::vector<std::string> us;
        std::vector<std::string> own;
    } cases[] = {
        {{"color", "--retardation", "550", "--illuminant", "d65"},
         {"colour", "--retardation", "550", "--illuminant", "d65"}},
        {{"--colors", "srgb", "--output", "-"}, {"--colours", "srgb", "--output", "-"}},
        {{"color", "--retardation", "130", "--colors=chart"},
         {"colour", "--retardation", "130", "--colours=chart"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.us.front());
        const ChartRun us = runChart(c.us);
        const ChartRun own = runChart(c.own);
        EXPECT_EQ(us.status, 0) << us.errors;
        EXPECT_EQ(us.errors, "");
        EXPECT_GT(us.output.size(), 50u);
        EXPECT_EQ(us.output, own.output);
    }
}

}  // namespace
}  // namespace mavo::testing
