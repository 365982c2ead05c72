// mavo-chart's bash completion, sourced into a plain bash as bash-completion loads it, and asked
// what it offers where a user presses Tab. What it offers is checked against the program itself:
// the options and subcommands its --help names, and values the real mavo-chart accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "colorimetry/illuminant_choices.h"
#include "install/installation.h"

namespace mavo::testing {
namespace {

using Words = std::set<std::string>;

// The completions for a command line typed up to its end (a trailing blank starts a new, empty
// word), in the folder `directory`, by the completion of the line's first word (mavo-chart or
// mavo-view). Words are split as bash splits them for completion: at blanks and around "=".
Words complete(const std::string& typed, const std::string& directory = "/") {
    const std::string script =
        "source \"$1\" || exit 3\n"
        "function=$(complete -p \"${3%% *}\" | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')\n"
        "[ -n \"$function\" ] || exit 4\n"
        "cd \"$2\" || exit 5\n"
        "COMP_LINE=$3; COMP_POINT=${#COMP_LINE}\n"
        "read -ra COMP_WORDS <<< \"${COMP_LINE//=/ = }\"\n"
        "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "\"$function\" \"${3%% *}\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const ToolRun run = runTool({MAVO_BASH, "--norc", "--noprofile", "-c", script, "bash",
                                 MAVO_COMPLETION, directory, typed});
    EXPECT_EQ(run.status, 0) << typed << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << typed;
    Words words;
    for (const std::string& word : lines(run.output)) {
        if (!word.empty()) {
            words.insert(word);
        }
    }
    return words;
}

// The eleven of the setup window and the CIE's LEDs.
Words illuminantsStartingWith(const std::string& prefix) {
    Words names;
    const auto add = [&](const auto& choices) {
        for (const IlluminantChoice& choice : choices) {
            if (std::string(choice.shortName).rfind(prefix, 0) == 0) {
                names.insert(choice.shortName);
            }
        }
    };
    add(illuminantChoices);
    add(ledIlluminantChoices);
    return names;
}

ToolRun chartHelp() { return runTool({MAVO_CHART_BINARY, "--help"}); }

TEST(BashCompletion, IlluminantNamesAreThoseTheProgramOffers) {
    EXPECT_EQ(complete("mavo-chart --illuminant "), illuminantsStartingWith(""));
    EXPECT_EQ(complete("mavo-chart --illuminant d"), illuminantsStartingWith("d"));
    EXPECT_EQ(complete("mavo-chart --illuminant=d"), illuminantsStartingWith("d"));
    EXPECT_EQ(complete("mavo-chart lookup ff8000 --illuminant d5"), illuminantsStartingWith("d5"));
    EXPECT_EQ(complete("mavo-chart map a.png --illuminant led-b"), illuminantsStartingWith("led-b"));
    EXPECT_EQ(illuminantsStartingWith("led-b").size(), 6u) << "led-b1 to led-b5 and led-bh1";
}

TEST(BashCompletion, OptionValuesAreOfferedAndEachIsAcceptedByTheProgram) {
    const std::pair<std::string, Words> cases[] = {
        {"--colours", {"chart", "srgb"}},
        {"--observer", {"2", "10"}},
        {"--illuminant", illuminantsStartingWith("")},
        {"--thickness", {"30", "50"}},
        {"--orders", {"1", "2", "3", "1-2", "2-3"}},
        {"--range", {"0-551", "300-900"}},
        {"--polars", {"circular", "crossed", "parallel"}},
        {"--azimuth", {"0", "22.5", "45", "135"}},
        {"--plate", {"530", "-530", "550", "-550", "137", "-137", "147", "-147"}},
        {"--dispersion", {"quartz", "calcite"}},
        {"--birefringence", {"0.0091", "0.172"}},
    };
    for (const auto& [option, expected] : cases) {
        SCOPED_TRACE(option);
        const Words offered = complete("mavo-chart " + option + " ");
        EXPECT_EQ(offered, expected);
        for (const std::string& value : offered) {
            SCOPED_TRACE(value);
            const ToolRun run = runTool({MAVO_CHART_BINARY, "lookup", "ff8000", option, value});
            EXPECT_EQ(run.status, 0) << run.errors;
        }
    }
}

// thickness's minerals: the table's names, each taken by the program (garnet, isotropic, is
// refused and not offered).
TEST(BashCompletion, MineralsAreThoseThicknessTakes) {
    const Words offered = complete("mavo-chart thickness a.png --mineral ");
    EXPECT_EQ(offered.count("quartz"), 1u);
    EXPECT_EQ(offered.count("garnet"), 0u);
    EXPECT_EQ(offered.size(), 19u);
    for (const std::string& value : offered) {
        SCOPED_TRACE(value);
        const ToolRun run =
            runTool({MAVO_CHART_BINARY, "thickness", "--mineral", value, "--help"});
        EXPECT_EQ(run.status, 0) << run.errors;
    }
    EXPECT_EQ(complete("mavo-chart thickness a.png --mineral qu"), Words({"quartz"}));
}

TEST(BashCompletion, OutputCompletesFileNames) {
    TempDir folder;
    folder.write("chart.png", "");
    folder.write("chart.csv", "");
    folder.write("notes.txt", "");
    const Words all = {"chart.png", "chart.csv", "notes.txt"};
    EXPECT_EQ(complete("mavo-chart --output ", folder.path()), all);
    EXPECT_EQ(complete("mavo-chart --output ch", folder.path()), Words({"chart.png", "chart.csv"}));
    EXPECT_EQ(complete("mavo-chart --illuminant d65 --output=n", folder.path()), Words({"notes.txt"}));
}

// The options that `mavo-chart [COMMAND] --help` (or `PROGRAM --help`) lists, which the help writes
// from the command's own option table.
Words optionsInHelp(const std::string& command, const std::string& program = MAVO_CHART_BINARY) {
    std::vector<std::string> argv = {program};
    if (!command.empty()) {
        argv.push_back(command);
    }
    argv.push_back("--help");
    const ToolRun help = runTool(argv);
    EXPECT_EQ(help.status, 0) << help.errors;
    const std::regex option("^  (--[a-z][a-z-]*)");
    Words listed;
    for (const std::string& line : lines(help.output)) {
        std::smatch match;
        if (std::regex_search(line, match, option)) {
            listed.insert(match[1]);
        }
    }
    return listed;
}

// The commands the chart's help lists under "Commands:", a line each.
Words commandsInHelp() {
    const ToolRun help = chartHelp();
    EXPECT_EQ(help.status, 0) << help.errors;
    const std::regex command("^  ([a-z][a-z-]*)  ");
    Words commands;
    bool inList = false;
    for (const std::string& line : lines(help.output)) {
        std::smatch match;
        if (line == "Commands:") {
            inList = true;
        } else if (inList && std::regex_search(line, match, command)) {
            commands.insert(match[1]);
        } else {
            inList = false;
        }
    }
    return commands;
}

// After "--" each command, the chart and every command the help lists, is offered exactly the
// options of its own table.
TEST(BashCompletion, OffersEachCommandTheOptionsOfItsHelp) {
    Words commands = commandsInHelp();
    ASSERT_GE(commands.size(), 2u);
    commands.insert("");
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const Words listed = optionsInHelp(command);
        EXPECT_GE(listed.size(), 5u);
        EXPECT_EQ(complete("mavo-chart " + (command.empty() ? "" : command + " ") + "--"), listed);
    }
    EXPECT_EQ(complete("mavo-chart lookup ffffff --"), optionsInHelp("lookup"))
        << "also after the colour";
}

// mavo-view: the options of its help, map's values for them, and photographs by their file names.
TEST(BashCompletion, OffersTheViewerItsOptionsValuesAndPhotographs) {
    const Words listed = optionsInHelp("", MAVO_VIEW_BINARY);
    EXPECT_GE(listed.size(), 20u);
    EXPECT_EQ(complete("mavo-view section.jpg --"), listed);
    EXPECT_EQ(complete("mavo-view a.jpg --illuminant d"), illuminantsStartingWith("d"));
    EXPECT_EQ(complete("mavo-view a.jpg --quantity "), Words({"retardation", "birefringence"}));
    TempDir folder;
    folder.write("section.jpg", "");
    folder.write("open.jpg", "");
    EXPECT_EQ(complete("mavo-view s", folder.path()), Words({"section.jpg"}));
    EXPECT_EQ(complete("mavo-view section.jpg --flat o", folder.path()), Words({"open.jpg"}));
}

// The commands are the words the chart's help lists under "Commands:".
TEST(BashCompletion, OffersEveryCommandOfTheHelpFirst) {
    const Words commands = commandsInHelp();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(complete("mavo-chart "), commands);
    // Not after a command or once an argument is there.
    EXPECT_EQ(complete("mavo-chart lookup "), Words());
}

// An option that a subcommand refuses is not offered there: lookup writes to standard output.
TEST(BashCompletion, OptionsFollowTheSubcommand) {
    const Words chart = complete("mavo-chart --o");
    const Words lookup = complete("mavo-chart lookup ff8000 --o");
    EXPECT_EQ(chart.count("--output"), 1u);
    EXPECT_EQ(lookup.count("--output"), 0u);
    EXPECT_EQ(lookup.count("--observer"), 1u);
    const ToolRun refused = runTool({MAVO_CHART_BINARY, "lookup", "ff8000", "--output", "-"});
    EXPECT_EQ(refused.status, 2) << "lookup takes --output now: offer it there";
}

}  // namespace
}  // namespace mavo::testing
