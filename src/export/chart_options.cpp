// Parsing mavo-chart's options. Options take their value as the next word or after "=". Each
// option is listed once, in kOptions; the help text and the parser both read that list.
#include "export/chart_options.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace mavo {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

void setIlluminant(ChartOptions& options, const std::string& name) {
    const IlluminantChoice* choice = illuminantByShortName(name);
    if (choice == nullptr) {
        throw UsageError("unknown illuminant '" + name + "': use " + illuminantShortNameList());
    }
    options.illuminantCode = choice->code;
}

void setObserver(ChartOptions& options, const std::string& degrees) {
    if (degrees == "2") {
        options.observerCode = 1;
    } else if (degrees == "10") {
        options.observerCode = 2;
    } else {
        throw UsageError("unknown observer '" + degrees + "': use 2 or 10 (degrees)");
    }
}

void setColours(ChartOptions& options, const std::string& name) {
    if (name == "chart") {
        options.colours = ColourMode::chart;
    } else if (name == "srgb") {
        options.colours = ColourMode::srgb;
    } else {
        throw UsageError("unknown colours '" + name + "': use chart or srgb");
    }
}

void setOutput(ChartOptions& options, const std::string& path) {
    const std::string lower = lowerCase(path);
    if (path == "-" || endsWith(lower, ".csv")) {
        options.format = OutputFormat::csv;
    } else if (endsWith(lower, ".png")) {
        options.format = OutputFormat::png;
    } else {
        throw UsageError("cannot tell the format of '" + path +
                         "': name it FILE.png or FILE.csv, or use - for CSV on standard output");
    }
    options.output = path;
}

void showHelp(ChartOptions& options, const std::string&) { options.command = Command::help; }
void showVersion(ChartOptions& options, const std::string&) { options.command = Command::version; }

struct OptionSpec {
    const char* name;
    const char* alias;  // a short spelling, or null
    bool takesValue;
    void (*apply)(ChartOptions&, const std::string&);
    const char* help;  // its lines in the help text, from the option's name on
};

std::string illuminantHelp() {
    return std::string("  --illuminant NAME  ") + illuminantShortNameList() +
           " (CIE A);\n                     default " + defaultIlluminant().shortName +
           ", as in mavo\n";
}

// In the order of the help text. The illuminant's help names the table's short names, so it is
// written by illuminantHelp().
const OptionSpec kOptions[] = {
    {"--illuminant", nullptr, true, setIlluminant, nullptr},
    {"--observer", nullptr, true, setObserver,
     "  --observer 2|10    CIE 1931 2-degree (default) or CIE 1964 10-degree observer\n"},
    {"--colours", nullptr, true, setColours,
     "  --colours MODE     chart: the colours mavo draws (default), the CIE 1931 RGB of the\n"
     "                     sums, scaled so that the brightest component of the chart is 1;\n"
     "                     srgb: the colours as an eye adapted to the illuminant sees them,\n"
     "                     for an sRGB screen or print\n"},
    {"--output", nullptr, true, setOutput,
     "  --output FILE      FILE.png: the chart image, 570 x 1100 pixels, as mavo shows it;\n"
     "                     FILE.csv, or - for standard output: one line per row with\n"
     "                     retardation_nm, X, Y, Z, R, G, B (0-1) and the colour as #rrggbb\n"},
    {"--help", "-h", false, showHelp, "  --help             show this text and exit\n"},
    {"--version", nullptr, false, showVersion, "  --version          show the version and exit\n"},
};

const OptionSpec* findOption(const std::string& word) {
    for (const OptionSpec& option : kOptions) {
        if (word == option.name || (option.alias != nullptr && word == option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

std::string usageText() {
    std::string text =
        "Usage: mavo-chart [OPTION]... --output FILE\n"
        "       mavo-chart lookup COLOUR [OPTION]...\n"
        "\n"
        "Writes the interference colour chart of mavo without a display: the colours that a\n"
        "birefringent plate shows between crossed polarisers, for retardations of 0 to 2497.5 nm in\n"
        "steps of 2.5 nm. With lookup, lists the five retardations whose colours are nearest to\n"
        "COLOUR (#rrggbb; quote it, or leave out the #), each the nearest within 25 nm, with its\n"
        "order and CIE dE*ab distance; retardations that tie with the fifth are listed too.\n"
        "\n"
        "Options:\n";
    for (const OptionSpec& option : kOptions) {
        text += option.help != nullptr ? option.help : illuminantHelp();
    }
    text +=
        "\n"
        "Examples:\n"
        "  mavo-chart --illuminant d65 --output chart.png\n"
        "  mavo-chart --colours srgb --output - | head\n"
        "  mavo-chart lookup '#d4a05a' --colours srgb\n"
        "\n"
        "Exit status: 0 on success, 2 for a wrong command line or an output that cannot be written.\n"
        "See mavo-chart(1) for the colour modes and the columns.\n";
    return text;
}

ChartOptions parseOptions(int argc, const char* const argv[]) {
    ChartOptions options;
    std::vector<std::string> positional;
    std::set<const OptionSpec*> given;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.size() < 2 || word[0] != '-') {
            positional.push_back(word);
            continue;
        }
        std::string value;
        bool hasValue = false;
        const auto equals = word.find('=');
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
            hasValue = true;
        }
        const OptionSpec* option = findOption(word);
        if (option == nullptr || (hasValue && !option->takesValue)) {
            throw UsageError("unknown option '" + word + "' (see mavo-chart --help)");
        }
        if (!option->takesValue) {
            option->apply(options, value);  // help and version: nothing else matters
            return options;
        }
        if (!given.insert(option).second) {
            throw UsageError("option '" + word + "' given twice (see mavo-chart --help)");
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                throw UsageError("option '" + word + "' needs a value (see mavo-chart --help)");
            }
            value = argv[++i];
        }
        option->apply(options, value);
    }
    const bool outputGiven = given.count(findOption("--output")) != 0;

    if (!positional.empty() && positional[0] == "lookup") {
        options.command = Command::lookup;
        if (positional.size() < 2) {
            throw UsageError(
                "lookup needs a colour, #rrggbb (quote it, or the shell drops it) or rrggbb");
        }
        if (positional.size() > 2) {
            throw UsageError("lookup takes one colour, not '" + positional[2] + "'");
        }
        const std::optional<Rgb8> colour = parseHexColour(positional[1]);
        if (!colour) {
            throw UsageError("malformed colour '" + positional[1] +
                             "': give six hexadecimal digits, #rrggbb");
        }
        options.lookupColour = *colour;
        if (outputGiven) {
            throw UsageError("lookup writes to standard output; --output is for the chart");
        }
        return options;
    }
    if (!positional.empty()) {
        throw UsageError("unexpected argument '" + positional[0] + "' (see mavo-chart --help)");
    }
    if (!outputGiven) {
        throw UsageError(
            "say where the chart goes: --output FILE.png, --output FILE.csv or --output - "
            "(see mavo-chart --help)");
    }
    return options;
}

std::string illuminantShortName(int illuminantCode) {
    const IlluminantChoice* choice = offeredIlluminant(illuminantCode);
    return choice != nullptr ? choice->shortName : "code " + std::to_string(illuminantCode);
}

std::string observerName(int observerCode) {
    return observerCode == 2 ? "10-degree" : "2-degree";
}

}  // namespace mavo
