// Help texts of the commands.
#include "mavo_chart/command_help.h"

#include <cstdio>

#include "cli/usage_error.h"
#include "text/message_text.h"

namespace mavo {

// Assembles the help text that commands print and handles the parts of a command line they share:
// requests for help or the version, and operands where none are taken.
const char* const kExitStatusHelp =
    "Exit status: 0 on success, 2 for a wrong command line, an output that cannot be written or "
    "memory running out. See mavo-chart(1) for the colour modes and the columns.";

// Wraps the description paragraphs but leaves usage lines and examples unbroken, so they can be
// copied as they stand. Usage lines after the first are indented to line up under it. Empty extra
// text or an empty example list leaves out its section.
std::string helpText(const CommandHelp& help) {
    std::string text;
    for (std::size_t i = 0; i < help.usage.size(); ++i) {
        text += (i == 0 ? "Usage: " : "       ") + help.usage[i] + "\n";
    }
    for (const std::string& paragraph : help.description) {
        text += "\n" + wrapped(paragraph, 0, 0) + "\n";
    }
    text += "\nOptions:\n" + optionsHelp(help.options);
    if (!help.extra.empty()) {
        text += "\n" + help.extra;
    }
    if (!help.examples.empty()) {
        text += "\nExamples:\n";
        for (const std::string& example : help.examples) {
            text += "  " + example + "\n";
        }
    }
    text += "\n" + wrapped(kExitStatusHelp, 0, 0) + "\n";
    return text;
}

// The pieces are joined by the compiler, so MAVO_VERSION must be defined as a string literal.
std::string versionText() { return "mavo-chart " MAVO_VERSION "\n"; }

// help is called only when help was asked for, so an ordinary run never builds the text.
bool answeredHelpOrVersion(const ReadCommandLine& line, std::string (*help)()) {
    if (line.request == Request::run) {
        return false;
    }
    std::fputs(line.request == Request::help ? help().c_str() : versionText().c_str(), stdout);
    return true;
}

void refuseOperands(const ReadCommandLine& line, const std::string& command) {
    if (!line.operands.empty()) {
        throw UsageError("unexpected argument " + quotedArgument(line.operands.front()) + " (see " +
                         command + " --help)");
    }
}

}  // namespace mavo
