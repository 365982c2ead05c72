// Parsing mavo-chart's options. Options take their value as the next word or after "=". Each
// option is listed once, in kOptions; the help text and the parser both read that list.
#include "export/chart_options.h"

#include <algorithm>
#include <set>
#include <vector>

#include "colorimetry/interference.h"
#include "export/exposure.h"
#include "export/message_text.h"
#include "export/number_text.h"
#include "export/output_file.h"

namespace mavo {

namespace {

// Turns the command line into a ChartOptions, or throws UsageError with a message for the user.
// parseOptions looks each option word up in kOptions and calls that entry's setter at once, so a
// bad value is reported before the rules that span several options are tested. Those rules come
// after the loop, when the positional words have shown whether this is a lookup. usageText walks
// the same table for the help, and the functions that turn names into codes serve the setters.
void setIlluminant(ChartOptions& options, const std::string& name) {
    options.illuminantCode = illuminantCodeOf(name);
}

void setObserver(ChartOptions& options, const std::string& degrees) {
    options.observerCode = observerCodeOf(degrees);
}

void setColours(ChartOptions& options, const std::string& name) {
    options.colours = colourModeOf(name);
}

// The tests run in order: the extensions are tried before isWrittenDirectly, so a path ending in
// .png is a PNG even if it leads to a device. The path is stored last, after a format has been
// settled; any other path throws before that.
void setOutput(ChartOptions& options, const std::string& path) {
    if (path == "-" || hasExtension(path, ".csv")) {
        options.format = OutputFormat::csv;
    } else if (hasExtension(path, ".png")) {
        options.format = OutputFormat::png;
    } else if (isWrittenDirectly(path)) {
        options.format = OutputFormat::csv;  // a FIFO or a device, such as /dev/stdout: a stream, as "-" is
    } else {
        throw UsageError("cannot tell the format of " + quotedArgument(path) +
                         ": name it FILE.png or FILE.csv, or use - for CSV on standard output");
    }
    options.output = path;
}

// "LO-HI": the two ends, split at the hyphen after the first; false if there is no such hyphen.
bool splitSpan(const std::string& text, std::string& low, std::string& high) {
    // Starting at index 1 leaves a leading minus with the first number: "300-900" splits at index
    // 3, while "-5-10" gives "-5" and "10", which setRange then refuses.
    const auto hyphen = text.find('-', 1);
    if (hyphen == std::string::npos) {
        // low and high stay untouched on failure, which setOrders relies on for a single order.
        return false;
    }
    low = text.substr(0, hyphen);
    high = text.substr(hyphen + 1);
    return true;
}

void setThickness(ChartOptions& options, const std::string& text) {
    options.thicknessUm = thicknessOf("--thickness", text);
}

void setOrders(ChartOptions& options, const std::string& text) {
    // Both ends start as the whole text, so a lone "2" reads as orders 2 to 2; splitSpan
    // overwrites them only when it finds a hyphen, as in "1-2".
    std::string low = text;
    std::string high = text;
    const bool span = splitSpan(text, low, high);
    int lowest = 0;
    int highest = 0;
    if (!readWholeNumber(low, lowest) || !readWholeNumber(high, highest) || lowest < 1 ||
        highest < 1) {
        throw UsageError("--orders needs an order from 1, or two as in 1-2, not " +
                         quotedArgument(text));
    }
    // Equal ends pass, so "2-2" means the same as "2".
    if (span && highest < lowest) {
        throw UsageError("--orders " + quotedArgument(text) +
                         " is reversed: give the lower order first");
    }
    // Stored only after both ends have passed. The range in nm has its own fields beside these, so
    // --orders and --range can be given together, and parseOptions tests later whether they leave
    // a row.
    options.lookupLimits.lowestOrder = lowest;
    options.lookupLimits.highestOrder = highest;
}

// Unlike setOrders, this needs the hyphen: a lone "300" is refused because it names one end only.
// Zero is a valid end, and equal ends pass as well; whether a chart row lies between them is left
// to parseOptions.
void setRange(ChartOptions& options, const std::string& text) {
    std::string low;
    std::string high;
    double lowest = 0.0;
    double highest = 0.0;
    // splitSpan has to come first: if it fails, the short circuit skips readNumber, whose input
    // strings would still be empty.
    if (!splitSpan(text, low, high) || !readNumber(low, lowest) || !readNumber(high, highest) ||
        lowest < 0.0 || highest < 0.0) {
        throw UsageError("--range needs two retardations in nm, LO-HI as in 300-900, not " +
                         quotedArgument(text));
    }
    if (highest < lowest) {
        throw UsageError("--range " + quotedArgument(text) +
                         " is reversed: give the lower end first");
    }
    options.lookupLimits.lowestNm = lowest;
    options.lookupLimits.highestNm = highest;
}

// The unnamed string is there to match the signature of OptionSpec::apply; parseOptions passes an
// empty one for a flag.
void compareAtAnyBrightness(ChartOptions& options, const std::string&) {
    options.comparison = Comparison::anyBrightness;
}

// Sets the command and nothing else. parseOptions returns straight after it, so settings from
// earlier options remain in the result.
void showHelp(ChartOptions& options, const std::string&) { options.command = Command::help; }
void showVersion(ChartOptions& options, const std::string&) { options.command = Command::version; }

// Decides how parseOptions reads on: a value option may consume the next word, while the other two
// kinds refuse an "=" part. Only final skips the duplicate test and the checks after the loop.
enum class OptionKind {
    value,  // takes a value
    flag,   // takes none
    final   // takes none, and ends the command line: nothing else matters
};

// The commands that take an option.
enum class OptionScope { every, chart, lookup };

// One entry of kOptions. The parser works from name, alias, kind, scope and apply; usageText needs
// only scope and help. apply receives the value as text and rejects a bad one by throwing.
struct OptionSpec {
    const char* name;
    const char* alias;  // a short spelling, or null
    OptionKind kind;
    OptionScope scope;
    void (*apply)(ChartOptions&, const std::string&);
    const char* help;  // its lines in the help text, from the option's name on
};

// Composes its text at each call, which a fixed string in OptionSpec::help could not do. usageText
// calls it for an entry whose help is null.
std::string illuminantHelp() {
    return std::string("  --illuminant NAME  ") + illuminantShortNameList() +
           " (CIE A);\n                     default " + defaultIlluminant().shortName +
           ", as in mavo\n";
}

// In the order of the help text, the options of lookup alone after the others. The illuminant's
// help names the table's short names, so it is written by illuminantHelp().
const OptionSpec kOptions[] = {
    {"--illuminant", nullptr, OptionKind::value, OptionScope::every, setIlluminant, nullptr},
    {"--observer", nullptr, OptionKind::value, OptionScope::every, setObserver,
     "  --observer 2|10    CIE 1931 2-degree (default) or CIE 1964 10-degree observer\n"},
    {"--colours", nullptr, OptionKind::value, OptionScope::every, setColours,
     "  --colours MODE     chart: the colours mavo draws (the chart's default), the CIE 1931\n"
     "                     RGB of the sums, scaled so that the brightest component of the\n"
     "                     chart is 1; srgb: the colours as an eye adapted to the illuminant\n"
     "                     sees them, for an sRGB screen or print (lookup's default)\n"},
    {"--output", nullptr, OptionKind::value, OptionScope::chart, setOutput,
     "  --output FILE      FILE.png: the chart image, 570 x 1100 pixels, as mavo shows it;\n"
     "                     FILE.csv, or - for standard output: one line per row with\n"
     "                     retardation_nm, X, Y, Z, R, G, B (0-1) and the colour as #rrggbb\n"},
    {"--help", "-h", OptionKind::final, OptionScope::every, showHelp,
     "  --help             show this text and exit\n"},
    {"--version", nullptr, OptionKind::final, OptionScope::every, showVersion,
     "  --version          show the version and exit\n"},
    {"--thickness", nullptr, OptionKind::value, OptionScope::lookup, setThickness,
     "  --thickness UM     the section's thickness in micrometres: each retardation also gets\n"
     "                     its birefringence, retardation / (1000 x UM), to 3 digits\n"},
    {"--orders", nullptr, OptionKind::value, OptionScope::lookup, setOrders,
     "  --orders N|N-M     only retardations of order N, or of orders N to M (the 1st is 0\n"
     "                     to 551 nm, the 2nd 551 to 1102 nm, ...)\n"},
    {"--range", nullptr, OptionKind::value, OptionScope::lookup, setRange,
     "  --range LO-HI      only retardations from LO to HI nm\n"},
    {"--any-brightness", nullptr, OptionKind::flag, OptionScope::lookup, compareAtAnyBrightness,
     "  --any-brightness   for a photograph, whose exposure varies: compare with each row's\n"
     "                     colour brought to the luminance of COLOUR (its light scaled, each\n"
     "                     channel clipped at full, as a camera does), so that hue and\n"
     "                     saturation decide; rows darker than 1% of full light are left out\n"},
};

// Matches the whole name or alias, so an abbreviation such as "--out" finds nothing, and the
// caller must cut off any "=value" first. The result points into kOptions itself: both spellings
// of an option give the same address, which parseOptions uses as the option's identity.
const OptionSpec* findOption(const std::string& word) {
    for (const OptionSpec& option : kOptions) {
        if (word == option.name || (option.alias != nullptr && word == option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

// Throws for an unknown name instead of returning a special code, so setIlluminant stores only
// codes found among the choices.
int illuminantCodeOf(const std::string& name) {
    const IlluminantChoice* choice = illuminantByShortName(name);
    if (choice == nullptr) {
        throw UsageError("unknown illuminant " + quotedArgument(name) + ": use " +
                         illuminantShortNameList());
    }
    return choice->code;
}

// The code is not the number of degrees: "2" gives 1 and "10" gives 2. The text must match
// exactly, so "10.0" is refused.
int observerCodeOf(const std::string& degrees) {
    if (degrees == "2") {
        return 1;
    }
    if (degrees == "10") {
        return 2;
    }
    throw UsageError("unknown observer " + quotedArgument(degrees) + ": use 2 or 10 (degrees)");
}

// The match is case-sensitive, so "sRGB" is refused. lookup's own default does not come through
// here; parseOptions sets it directly.
ColourMode colourModeOf(const std::string& name) {
    if (name == "chart") {
        return ColourMode::chart;
    }
    if (name == "srgb") {
        return ColourMode::srgb;
    }
    throw UsageError("unknown colours " + quotedArgument(name) + ": use chart or srgb");
}

// Joins fixed text with two passes over kOptions, one for the options that are not lookup's alone
// and one for those that are, so a new entry appears under the heading its scope selects. The
// michel-levy options are fixed text instead and have to be edited by hand.
std::string usageText() {
    std::string text =
        "Usage: mavo-chart [OPTION]... --output FILE\n"
        "       mavo-chart lookup COLOUR [OPTION]...\n"
        "       mavo-chart michel-levy [OPTION]... --output FILE\n"
        "\n"
        "Writes the interference colour chart of mavo without a display: the colours that a\n"
        "birefringent plate shows between crossed polarisers, for retardations of 0 to 2497.5 nm in\n"
        "steps of 2.5 nm.\n"
        "\n"
        "With lookup, lists the five retardations whose colours are nearest to COLOUR, each the\n"
        "nearest within 25 nm, with its order and CIE dE*ab distance; retardations that tie with\n"
        "the fifth are listed too. COLOUR is #rrggbb (quote it, or leave out the #) or R,G,B in\n"
        "decimal, 0-255 each. lookup compares with the srgb colours unless --colours chart is\n"
        "given, since a colour seen at the microscope or photographed is what the eye sees, not\n"
        "mavo's vivid chart colours. A warning on standard error says when even the nearest is\n"
        "farther than dE*ab 10: then no retardation shows a colour like it.\n"
        "\n"
        "Options:\n";
    for (const OptionSpec& option : kOptions) {
        if (option.scope != OptionScope::lookup) {
            // A null help always brings in the illuminant text, so any other entry of this group
            // needs its own help string.
            text += option.help != nullptr ? option.help : illuminantHelp();
        }
    }
    text += "\nlookup also takes:\n";
    for (const OptionSpec& option : kOptions) {
        if (option.scope == OptionScope::lookup) {
            // Here help must not be null, since a null pointer cannot be appended to a
            // std::string.
            text += option.help;
        }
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
        "  mavo-chart lookup '#f5e6a8' --illuminant d32 --thickness 30\n"
        "  mavo-chart lookup 196,184,134 --any-brightness --orders 1-2\n"
        "  mavo-chart michel-levy --mark quartz=0.009 --mark calcite=0.172 --output chart.pdf\n"
        "\n"
        "Exit status: 0 on success, 2 for a wrong command line, an output that cannot be written\n"
        "or memory running out.\n"
        "See mavo-chart(1) for the colour modes and the columns.\n";
    return text;
}

// Works in two stages. The loop separates positional words from options and applies each option as
// it meets it; the rest checks the combination. For "lookup 196,184,134 --orders 1-2" the loop
// leaves two positional words and one entry in given.
ChartOptions parseOptions(int argc, const char* const argv[]) {
    ChartOptions options;
    std::vector<std::string> positional;
    std::set<const OptionSpec*> given;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // An empty word and a lone "-" count as positional. The "-" of "--output -" does not reach
        // this test, because the option takes it as its value first.
        if (word.size() < 2 || word[0] != '-') {
            positional.push_back(word);
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Only the first "=" splits, so "--output=a=b.csv" has the value "a=b.csv". hasValue is
        // kept apart from value because "--output=" supplies an empty value and must not take the
        // next word.
        const auto equals = word.find('=');
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
            hasValue = true;
        }
        const OptionSpec* option = findOption(word);
        // A value given to an option that takes none, as in "--help=x", is refused with the same
        // message as an unknown word.
        if (option == nullptr || (hasValue && option->kind != OptionKind::value)) {
            throw UsageError("unknown option " + quotedArgument(word) + " (see mavo-chart --help)");
        }
        // Returning here lets --help work without --output and leaves later words unread. A
        // mistake earlier on the line has already thrown by then.
        if (option->kind == OptionKind::final) {
            option->apply(options, value);
            return options;
        }
        // insert reports false if the entry is already in the set, so a repeat is refused even
        // when its value is the same.
        if (!given.insert(option).second) {
            throw UsageError("option " + quotedArgument(word) + " given twice (see mavo-chart --help)");
        }
        if (option->kind == OptionKind::value && !hasValue) {
            if (i + 1 >= argc) {
                throw UsageError("option " + quotedArgument(word) + " needs a value (see mavo-chart --help)");
            }
            // The next word is taken whatever it looks like, even with a leading hyphen. Advancing
            // i keeps the loop from reading it again as an option or a positional word.
            value = argv[++i];
        }
        option->apply(options, value);
    }
    // Only the first positional word can name the command; in "f5e6a8 lookup" the colour comes
    // first, so this is false.
    const bool lookup = !positional.empty() && positional[0] == "lookup";
    // Scope can be judged only now, because options may precede the command, as in "--thickness 30
    // lookup f5e6a8". The pointers lie in one array, so the set runs in table order: of several
    // misplaced options, the one listed first in kOptions is reported, not the one typed first.
    for (const OptionSpec* option : given) {
        if (option->scope == OptionScope::chart && lookup) {
            throw UsageError(std::string("lookup writes to standard output; ") + option->name +
                             " is for the chart");
        }
        if (option->scope == OptionScope::lookup && !lookup) {
            throw UsageError(std::string(option->name) + " is for lookup (see mavo-chart --help)");
        }
    }
    if (lookup) {
        options.command = Command::lookup;
        if (positional.size() < 2) {
            throw UsageError("lookup needs a colour, #rrggbb (quote it, or the shell drops it), "
                             "rrggbb or R,G,B");
        }
        if (positional.size() > 2) {
            throw UsageError("lookup takes one colour, not " + quotedArgument(positional[2]));
        }
        const std::optional<Rgb8> colour = parseColour(positional[1]);
        if (!colour) {
            throw UsageError("malformed colour " + quotedArgument(positional[1]) +
                             ": give six hexadecimal digits, #rrggbb, or R,G,B from 0 to 255");
        }
        options.lookupColour = *colour;
        // Asks whether the option was given, not what its value is, so an explicit "--colours
        // chart" is kept.
        if (given.count(findOption("--colours")) == 0) {
            options.colours = ColourMode::srgb;  // a seen colour is compared with what the eye sees
        }
        // Limits that are valid alone can exclude each other: "--orders 1 --range 600-900" leaves
        // no row, since the 1st order ends at 551 nm. The setters cannot see this, as each handles
        // one option.
        if (!anyRowWithin(options.lookupLimits)) {
            throw UsageError("no retardation of the chart (0 to " +
                             numberText(retardationNm(kRetardationSteps - 1)) +
                             " nm) lies within the limits of --orders and --range");
        }
        // Applies only to the comparison at any brightness; without that flag, black is accepted
        // as a lookup colour.
        if (options.comparison == Comparison::anyBrightness && !carriesHue(options.lookupColour)) {
            throw UsageError("colour " + hexColour(options.lookupColour) +
                             " is too dark to compare at any brightness: it has less than " +
                             numberText(100.0 * kLeastHueLuminance) + "% of the light of white");
        }
        return options;
    }
    // Past this point the chart is being asked for, which takes no positional words, so a misspelt
    // command also ends here.
    if (!positional.empty()) {
        throw UsageError("unexpected argument " + quotedArgument(positional[0]) + " (see mavo-chart --help)");
    }
    // There is no default destination: a chart request has to name one, and "-" must be given
    // explicitly for standard output.
    if (given.count(findOption("--output")) == 0) {
        throw UsageError(
            "say where the chart goes: --output FILE.png, --output FILE.csv or --output - "
            "(see mavo-chart --help)");
    }
    return options;
}

// Falls back to the number for a code that offeredIlluminant does not find, such as "code 9", so a
// message can still name it.
std::string illuminantShortName(int illuminantCode) {
    const IlluminantChoice* choice = offeredIlluminant(illuminantCode);
    return choice != nullptr ? choice->shortName : "code " + std::to_string(illuminantCode);
}

// Every code other than 2 is named "2-degree", invalid ones included, so this cannot serve to
// validate a code.
std::string observerName(int observerCode) {
    return observerCode == 2 ? "10-degree" : "2-degree";
}

}  // namespace mavo
