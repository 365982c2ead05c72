// One engine for every command's options. A command lists its options once, in a table of
// Option<Values>; the same table reads the command line into the command's values and writes the
// options part of its --help. Options take their value as the next word or after "=" (--opt=v);
// a flag takes none; an option given twice is refused unless it is repeatable. --help (-h) and
// --version belong to every command and end the command line. "--" ends the options: every word
// after it is an operand. Words that do not start with "-" (and "-" itself) are operands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mavo {

enum class OptionKind {
    value,      // takes a value, once
    repeatable, // takes a value, as often as given
    flag        // takes none
};

// What the engine and the help text know of an option.
struct OptionDescription {
    const char* name;       // "--illuminant"
    const char* alias;      // a short spelling such as "-h", or nullptr
    OptionKind kind;
    const char* valueName;  // "NAME" in the help; nullptr for a flag
    std::string help;       // one paragraph; the engine wraps it
};

// One option read from the command line: its index in the table, and its value ("" for a flag).
struct GivenOption {
    std::size_t index;
    std::string value;
};

enum class Request { run, help, version };

struct ReadCommandLine {
    Request request = Request::run;
    std::vector<GivenOption> options;  // in the order given
    std::vector<std::string> operands;
};

// Reads `words` (the words after the command's name) against `table`. `command` names the command
// in messages ("mavo-chart lookup"); `elsewhere` tells for an unknown option which other commands
// take it, or "" (it is told in the message). Throws UsageError.
ReadCommandLine readCommandLine(const std::vector<OptionDescription>& table,
                                const std::vector<std::string>& words, const std::string& command,
                                std::string (*elsewhere)(const std::string& option) = nullptr);

// The options part of a help text: each option with its value name, its paragraph wrapped beside
// it; --help and --version at the end.
std::string optionsHelp(const std::vector<OptionDescription>& table);

// `text` wrapped to lines of at most kHelpColumns columns, each line after the first indented by
// `indent` blanks (the first is the caller's to start).
constexpr int kHelpColumns = 79;
std::string wrapped(const std::string& text, int firstColumn, int indent);

// An option of a command whose values are a `Values`: its description and how its value is
// applied. Apply functions throw UsageError for a value they refuse.
template <class Values>
struct Option {
    OptionDescription about;
    void (*apply)(Values& values, const std::string& value);
};

template <class Values>
std::vector<OptionDescription> descriptionsOf(const std::vector<Option<Values>>& table) {
    std::vector<OptionDescription> descriptions;
    for (const Option<Values>& option : table) {
        descriptions.push_back(option.about);
    }
    return descriptions;
}

// Reads the command line and applies each option to `values` in the order given; the operands
// and the request (run, help or version) are returned. On --help or --version nothing is applied.
template <class Values>
ReadCommandLine applyCommandLine(const std::vector<Option<Values>>& table,
                                 const std::vector<std::string>& words, const std::string& command,
                                 Values& values,
                                 std::string (*elsewhere)(const std::string&) = nullptr) {
    ReadCommandLine line = readCommandLine(descriptionsOf(table), words, command, elsewhere);
    if (line.request == Request::run) {
        for (const GivenOption& given : line.options) {
            table[given.index].apply(values, given.value);
        }
    }
    return line;
}

// Whether the option of that name was given.
bool wasGiven(const std::vector<OptionDescription>& table, const ReadCommandLine& line,
              const std::string& name);

}  // namespace mavo
