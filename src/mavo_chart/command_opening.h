// The opening every command shares: its command line applied to its values, then --help or
// --version answered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_table.h"

namespace mavo {

// Reads `words` against the command's `table` into `values` (throws UsageError), then prints
// `help()` or the version if the line asks for one. The line, or nothing when help or the
// version was printed and the command is done. `command` names it in messages: "mavo-chart lookup".
template <class Values>
std::optional<ReadCommandLine> openCommand(const std::vector<Option<Values>>& table,
                                           const std::vector<std::string>& words,
                                           const std::string& command, Values& values,
                                           std::string (*help)()) {
    ReadCommandLine line = applyCommandLine(table, words, command, values, commandsTaking);
    if (answeredHelpOrVersion(line, help)) {
        return std::nullopt;
    }
    return line;
}

}  // namespace mavo
