// The table of mavo-chart's commands.
#include "mavo_chart/command_table.h"

#include <algorithm>

#include "cli/nearest_word.h"

namespace mavo {

// Ties each command's name to its summary, its run function and its option descriptions, and
// answers questions about commands from that one table. The lookup by name, the list of names and
// the search for an option all walk it, so a new entry reaches them without further changes. The
// entry with the empty name is the chart, which needs separate handling wherever a name is shown
// or matched.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"", "the interference colour chart as PNG or CSV", runChart, chartOptions},
        {"lookup", "the retardations whose colours are nearest to a colour", runLookup,
         lookupOptions},
        {"michel-levy", "the Michel-Levy chart as PDF, SVG or PNG", runMichelLevy,
         michelLevyOptions},
        {"colour", "the colour a grain shows, for a retardation or a section", runColour,
         colourOptions},
        {"map", "the retardation of every pixel of a photograph", runMap, mapOptions},
        {"profile", "the retardations along a line across a photograph", runProfile,
         profileOptions},
        {"calibrate", "how a camera records the chart's colours, from a photograph of a wedge",
         runCalibrate, calibrateOptions},
        {"prepare", "every colour's answer for a setting, kept for the maps that follow",
         runPrepare, prepareOptions},
        {"grains", "the grains of a photograph or stage series, each read, as a table", runGrains,
         grainsOptions},
        {"thickness", "a section's thickness from the retardations of its grains of one mineral",
         runThickness, thicknessOptions},
    };
    return table;
}

// The word goes through britishSpelling before it is compared with the names. An empty word
// matches nothing, since the chart's entry is skipped, and the result is then null. The pointer
// leads into the static table and stays valid.
const Command* commandNamed(const std::string& word) {
    const std::string spelt = britishSpelling(word);
    for (const Command& command : commands()) {
        if (*command.name != '\0' && spelt == command.name) {
            return &command;
        }
    }
    return nullptr;
}

std::vector<std::string> commandNames() {
    std::vector<std::string> names;
    for (const Command& command : commands()) {
        if (*command.name != '\0') {
            names.push_back(command.name);
        }
    }
    return names;
}

// openCommand passes this function on to applyCommandLine. It asks each command for its
// descriptions and gives an empty text when none has the option.
std::string commandsTaking(const std::string& option) {
    std::vector<std::string> names;
    for (const Command& command : commands()) {
        const std::vector<OptionDescription> table = command.options();
        // An option without a second name has a null alias, which must be ruled out before the
        // comparison.
        if (std::any_of(table.begin(), table.end(), [&option](const OptionDescription& o) {
                return option == o.name || (o.alias != nullptr && option == o.alias);
            })) {
            names.push_back(*command.name == '\0' ? "the chart" : command.name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "or" and earlier ones with commas: "map", "map or profile",
        // "lookup, map or profile".
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

}  // namespace mavo
