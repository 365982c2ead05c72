// mavo-chart's commands, one row each. The first word of the command line names the command;
// the chart is the command with no name, run when the first word names none.
//
// Adding a command:
//  1. a file NAME_command.cpp in this folder with its values, its option table (shared options
//     from cli/common_options.h, and those of photographs from cli/photo_options.h, declared there
//     once), its help and its run function, which reads
//     the command line through the option engine, computes values with the libraries below and
//     prints or writes them; the computation itself belongs in retardation/ (or the folder of its
//     concern), not here;
//  2. one row in kCommands (command_table.cpp);
//  3. its section and options in the manual page, desktop/mavo-chart.1.in, and its word and
//     options in the bash completion, desktop/mavo-chart.bash-completion (the install tests check
//     both against the option tables);
//  4. an example in the README, and tests: unit tests of the values it computes, end-to-end tests
//     of the real program (tests/e2e).
#pragma once

#include <string>
#include <vector>

#include "cli/option_table.h"

namespace mavo {

struct Command {
    const char* name;     // the first word; "" for the chart
    const char* summary;  // one line in the list of commands
    // Runs the command on the words after its name; returns the exit status. Throws UsageError,
    // OutputError or another exception with a one-line reason.
    int (*run)(const std::vector<std::string>& words);
    // The command's option table as the help shows it (--help and --version apart).
    std::vector<OptionDescription> (*options)();
};

const std::vector<Command>& commands();

// The command named `word` ("color" names colour); nullptr when none is.
const Command* commandNamed(const std::string& word);

// Which commands take the option `option`, as a message names them ("lookup or michel-levy");
// "" when none.
std::string commandsTaking(const std::string& option);

// The names of the commands, the chart's empty name left out.
std::vector<std::string> commandNames();

// The commands' run and option functions, one file each.
int runChart(const std::vector<std::string>& words);
std::vector<OptionDescription> chartOptions();
int runLookup(const std::vector<std::string>& words);
std::vector<OptionDescription> lookupOptions();
int runMichelLevy(const std::vector<std::string>& words);
int runColour(const std::vector<std::string>& words);
std::vector<OptionDescription> colourOptions();
std::vector<OptionDescription> michelLevyOptions();
int runMap(const std::vector<std::string>& words);
std::vector<OptionDescription> mapOptions();
int runProfile(const std::vector<std::string>& words);
std::vector<OptionDescription> profileOptions();
int runCalibrate(const std::vector<std::string>& words);
std::vector<OptionDescription> calibrateOptions();
int runPrepare(const std::vector<std::string>& words);
std::vector<OptionDescription> prepareOptions();
int runGrains(const std::vector<std::string>& words);
std::vector<OptionDescription> grainsOptions();
int runThickness(const std::vector<std::string>& words);
std::vector<OptionDescription> thicknessOptions();

}  // namespace mavo
