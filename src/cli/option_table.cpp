// The option engine: reading words against a table, and the table's help.
#include "cli/option_table.h"

#include <algorithm>

#include "cli/nearest_word.h"
#include "cli/usage_error.h"
#include "text/message_text.h"

namespace mavo {
namespace {

// Reads a command's words against its table of options and lays the same table out as help.
// readCommandLine does not interpret values: it returns operands and pairs of table index and
// text, so whoever uses the result, wasGiven included, needs the same table in the same order.
// --help and --version stand in no command's table; they are matched ahead of it and appended by
// optionsHelp. A word not found in the table ends in a UsageError, which names another command's
// option or the nearest known word where there is one.
const OptionDescription kHelpOption = {"--help", "-h", OptionKind::flag, nullptr,
                                       "show this text and exit"};
const OptionDescription kVersionOption = {"--version", nullptr, OptionKind::flag, nullptr,
                                          "show the version and exit"};

// The null test comes first because comparing a std::string with a null pointer is undefined
// behaviour.
bool names(const OptionDescription& option, const std::string& word) {
    return word == option.name || (option.alias != nullptr && word == option.alias);
}

// Where the help text's paragraphs start.
constexpr int kHelpIndent = 21;

}  // namespace

// Fills lines greedily, breaking only at spaces. `firstColumn` is where the caller's text already
// stands on the first line, and later lines start at `indent`. A word wider than the room left on
// a fresh line is kept whole and runs over.
std::string wrapped(const std::string& text, int firstColumn, int indent) {
    std::string result;
    int column = firstColumn;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        // Columns, not bytes: µ, Δ and é take one each.
        const int width = static_cast<int>(std::count_if(
            word.begin(), word.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
        if (!result.empty()) {
            // The 1 is the space before the word; a word that ends exactly at kHelpColumns still
            // fits.
            if (column + 1 + width > kHelpColumns) {
                result += "\n" + std::string(indent, ' ');
                column = indent;
            } else {
                result += ' ';
                ++column;
            }
        }
        result += word;
        column += width;
        start = end + 1;
    }
    return result;
}

// Works from left to right and stops at the first thing that settles the outcome: a mistake before
// --help is reported, while one after it is not reached.
ReadCommandLine readCommandLine(const std::vector<OptionDescription>& table,
                                const std::vector<std::string>& words, const std::string& command,
                                std::string (*elsewhere)(const std::string& option)) {
    ReadCommandLine line;
    std::vector<bool> given(table.size(), false);
    const std::string seeHelp = " (see " + command + " --help)";
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // A lone "-" and an empty word are operands. An operand that begins with a dash, such as
        // "-5", has to come after "--".
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            line.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Only the first "=" splits, so "--lamp=a=b.csv" gives the value "a=b.csv". hasValue keeps
        // "--lamp=", an empty value, apart from no value at all.
        const auto equals = word.find('=');
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
            hasValue = true;
        }
        for (const OptionDescription* final : {&kHelpOption, &kVersionOption}) {
            if (names(*final, word) && !hasValue) {
                line.request = final == &kHelpOption ? Request::help : Request::version;
                return line;
            }
        }
        // "--colors" is "--colours": a US spelling is read, not refused.
        const std::string spelt = britishSpelling(word);
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&spelt](const OptionDescription& o) { return names(o, spelt); });
        if (found == table.end()) {
            // `elsewhere` may be null; an empty answer from it means that no other command is
            // named, and the search for a near word follows.
            const std::string other = elsewhere != nullptr ? elsewhere(spelt) : std::string();
            if (!other.empty()) {
                throw UsageError("unknown option " + quotedArgument(word) +
                                 " here: it is an option of " + other + seeHelp);
            }
            std::vector<std::string> known = {kHelpOption.name, kVersionOption.name};
            for (const OptionDescription& option : table) {
                known.push_back(option.name);
            }
            const std::string meant = nearestWord(spelt, known);
            throw UsageError("unknown option " + quotedArgument(word) +
                             (meant.empty() ? seeHelp : ": did you mean " + meant + "?" + seeHelp));
        }
        const std::size_t index = static_cast<std::size_t>(found - table.begin());
        if (found->kind == OptionKind::flag && hasValue) {
            throw UsageError("option " + quotedArgument(word) + " takes no value" + seeHelp);
        }
        // `given` is kept by table index, so an option's name and its alias count as the same
        // option.
        if (given[index] && found->kind != OptionKind::repeatable) {
            throw UsageError("option " + quotedArgument(word) + " given twice" + seeHelp);
        }
        given[index] = true;
        if (found->kind != OptionKind::flag && !hasValue) {
            if (i + 1 >= words.size()) {
                throw UsageError("option " + quotedArgument(word) + " needs a value" + seeHelp);
            }
            // The next word is taken whatever it looks like, so "--plate -530" works and a value
            // may begin with a dash. Advancing i keeps it from being read again as an option or
            // operand.
            value = words[++i];
        }
        line.options.push_back({index, value});
    }
    return line;
}

std::string optionsHelp(const std::vector<OptionDescription>& table) {
    std::string text;
    std::vector<OptionDescription> all = table;
    all.push_back(kHelpOption);
    all.push_back(kVersionOption);
    for (const OptionDescription& option : all) {
        std::string head = std::string("  ") + option.name;
        if (option.valueName != nullptr) {
            head += std::string(" ") + option.valueName;
        }
        if (option.alias != nullptr) {
            head += std::string(", ") + option.alias;
        }
        // At least one space must separate the head from its text. "  --with-plate IMAGE" is 20
        // characters and stays on the line; at 21 the text moves to the next line, at the same
        // column.
        if (static_cast<int>(head.size()) + 1 > kHelpIndent) {
            text += head + "\n" + std::string(kHelpIndent, ' ');
        } else {
            text += head + std::string(kHelpIndent - head.size(), ' ');
        }
        text += wrapped(option.help, kHelpIndent, kHelpIndent) + "\n";
    }
    return text;
}

bool wasGiven(const std::vector<OptionDescription>& table, const ReadCommandLine& line,
              const std::string& name) {
    // The comparison is with the table's main name, so an option typed by its alias is found too,
    // but asking for the alias itself gives false.
    return std::any_of(line.options.begin(), line.options.end(), [&](const GivenOption& given) {
        return name == table[given.index].name;
    });
}

}  // namespace mavo
