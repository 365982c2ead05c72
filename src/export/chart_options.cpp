// Parsing mavo-chart's options. Options take their value as the next word or after "=". Each
// option is listed once, in kOptions; the help text and the parser both read that list.
#include "export/chart_options.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "export/message_text.h"
#include "export/output_file.h"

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
    options.illuminantCode = illuminantCodeOf(name);
}

void setObserver(ChartOptions& options, const std::string& degrees) {
    options.observerCode = observerCodeOf(degrees);
}

void setColours(ChartOptions& options, const std::string& name) {
    options.colours = colourModeOf(name);
}

void setOutput(ChartOptions& options, const std::string& path) {
    const std::string lower = lowerCase(path);
    if (path == "-" || endsWith(lower, ".csv")) {
        options.format = OutputFormat::csv;
    } else if (endsWith(lower, ".png")) {
        options.format = OutputFormat::png;
    } else if (isWrittenDirectly(path)) {
        options.format = OutputFormat::csv;  // a FIFO or a device, such as /dev/stdout: a stream, as "-" is
    } else {
        throw UsageError("cannot tell the format of " + quotedArgument(path) +
                         ": name it FILE.png or FILE.csv, or use - for CSV on standard output");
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

int illuminantCodeOf(const std::string& name) {
    const IlluminantChoice* choice = illuminantByShortName(name);
    if (choice == nullptr) {
        throw UsageError("unknown illuminant " + quotedArgument(name) + ": use " +
                         illuminantShortNameList());
    }
    return choice->code;
}

int observerCodeOf(const std::string& degrees) {
    if (degrees == "2") {
        return 1;
    }
    if (degrees == "10") {
        return 2;
    }
    throw UsageError("unknown observer " + quotedArgument(degrees) + ": use 2 or 10 (degrees)");
}

ColourMode colourModeOf(const std::string& name) {
    if (name == "chart") {
        return ColourMode::chart;
    }
    if (name == "srgb") {
        return ColourMode::srgb;
    }
    throw UsageError("unknown colours " + quotedArgument(name) + ": use chart or srgb");
}

std::string usageText() {
    std::string text =
        "Usage: mavo-chart [OPTION]... --output FILE\n"
        "       mavo-chart lookup COLOUR [OPTION]...\n"
        "       mavo-chart michel-levy [OPTION]... --output FILE\n"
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
        "michel-levy draws the Michel-Levy chart: retardation 0 to 2500 nm across, section\n"
        "thickness up the side, the lines of constant birefringence from the origin labelled where\n"
        "they leave the chart, the orders named. Besides --illuminant, --observer and --colours:\n"
        "  --output FILE      FILE.pdf (vector, A4 landscape, its text searchable), FILE.svg\n"
        "                     (vector) or FILE.png (raster)\n"
        "  --dpi N            resolution of the PNG, 50 to 600 dots per inch (default 150)\n"
        "  --max-thickness UM top of the thickness axis in micrometres (default 50)\n"
        "  --thickness UM     the section thickness, drawn as a heavy line (default 30)\n"
        "  --mark NAME=DN     an extra line of birefringence DN, labelled NAME; repeatable\n"
        "\n"
        "Examples:\n"
        "  mavo-chart --illuminant d65 --output chart.png\n"
        "  mavo-chart --colours srgb --output chart.csv\n"
        "  mavo-chart lookup '#d4a05a' --colours srgb\n"
        "  mavo-chart michel-levy --mark quartz=0.009 --mark calcite=0.172 --output chart.pdf\n"
        "\n"
        "Exit status: 0 on success, 2 for a wrong command line, an output that cannot be written\n"
        "or memory running out.\n"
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
            throw UsageError("unknown option " + quotedArgument(word) + " (see mavo-chart --help)");
        }
        if (!option->takesValue) {
            option->apply(options, value);  // help and version: nothing else matters
            return options;
        }
        if (!given.insert(option).second) {
            throw UsageError("option " + quotedArgument(word) + " given twice (see mavo-chart --help)");
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                throw UsageError("option " + quotedArgument(word) + " needs a value (see mavo-chart --help)");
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
            throw UsageError("lookup takes one colour, not " + quotedArgument(positional[2]));
        }
        const std::optional<Rgb8> colour = parseHexColour(positional[1]);
        if (!colour) {
            throw UsageError("malformed colour " + quotedArgument(positional[1]) +
                             ": give six hexadecimal digits, #rrggbb");
        }
        options.lookupColour = *colour;
        if (outputGiven) {
            throw UsageError("lookup writes to standard output; --output is for the chart");
        }
        return options;
    }
    if (!positional.empty()) {
        throw UsageError("unexpected argument " + quotedArgument(positional[0]) + " (see mavo-chart --help)");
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
