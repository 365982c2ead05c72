// The --help text of a command, put together from its usage, its description, its option table
// and its examples.
#pragma once

#include <string>
#include <vector>

#include "cli/option_table.h"

namespace mavo {

struct CommandHelp {
    std::vector<std::string> usage;         // "mavo-chart lookup COLOUR [OPTION]..."
    std::vector<std::string> description;   // paragraphs, wrapped here
    std::vector<OptionDescription> options;
    std::vector<std::string> examples;      // command lines
    std::string extra;                      // a section of its own after the options, or ""
};

std::string helpText(const CommandHelp& help);

// What every command ends with on success and failure.
extern const char* const kExitStatusHelp;

// The --version text.
std::string versionText();

// Prints the command's help or the version when the command line asks for one; true if it did.
bool answeredHelpOrVersion(const ReadCommandLine& line, std::string (*help)());

// Refuses operands, for a command that takes none. `command` names it: "mavo-chart michel-levy".
void refuseOperands(const ReadCommandLine& line, const std::string& command);

}  // namespace mavo
