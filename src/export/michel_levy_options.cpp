// Parsing the options of `mavo-chart michel-levy`. Like the other commands, an option takes its
// value as the next word or after "=".
#include "export/michel_levy_options.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "export/chart_options.h"
#include "export/message_text.h"
#include "export/number_text.h"
#include "export/output_file.h"

namespace mavo {
namespace {

// Above this a line would leave the chart within a fraction of a micrometre of the origin;
// the strongest birefringence of a common mineral (rutile) is below 0.3.
constexpr double kMaximumMarkBirefringence = 1.0;

// The ending of the path alone decides the format, so "-" for standard output is refused here like
// any other name without one of the three endings.
MichelLevyFormat formatOf(const std::string& path) {
    if (hasExtension(path, ".pdf")) {
        return MichelLevyFormat::pdf;
    }
    if (hasExtension(path, ".svg")) {
        return MichelLevyFormat::svg;
    }
    if (hasExtension(path, ".png")) {
        return MichelLevyFormat::png;
    }
    throw UsageError("cannot tell the format of " + quotedArgument(path) +
                     ": name the Michel-Levy chart FILE.pdf, FILE.svg or FILE.png");
}

int dotsPerInch(const std::string& text) {
    int number = 0;
    // The range is looked at only once the text has been read as a number. Both limits are
    // themselves allowed.
    if (!readWholeNumber(text, number) || number < kMinimumDpi || number > kMaximumDpi) {
        throw UsageError("--dpi needs a whole number from " + std::to_string(kMinimumDpi) + " to " +
                         std::to_string(kMaximumDpi) + ", not " + quotedArgument(text));
    }
    return number;
}

BirefringenceMark markOf(const std::string& text) {
    // Splits at the last "=", so a name may contain one: "a=b=0.01" is the name "a=b" with the
    // value 0.01.
    const auto equals = text.rfind('=');
    if (equals == std::string::npos) {
        throw UsageError("--mark needs NAME=BIREFRINGENCE, as in quartz=0.009, not " + quotedArgument(text));
    }
    const std::string name = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    // all_of is true for an empty range, so "=0.009" is refused along with a name of blanks. The
    // character is taken as unsigned because isspace is undefined for negative values, which the
    // bytes of an accented name can have.
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        throw UsageError("--mark " + quotedArgument(text) + " has no name: give NAME=BIREFRINGENCE, as in quartz=0.009");
    }
    double birefringence = 0.0;
    if (!readNumber(value, birefringence) || birefringence <= 0.0 ||
        birefringence > kMaximumMarkBirefringence) {
        throw UsageError("--mark " + quotedArgument(name) +
                         " needs a birefringence above 0 and at most 1, not " + quotedArgument(value));
    }
    // The name is kept as typed, with any blanks around it.
    return {name, birefringence};
}

// Each option and what its value sets.
struct OptionRule {
    // Compared with the whole word before "=", dashes included.
    const char* name;
    // A plain function pointer, so the entries below must be lambdas without captures. A value
    // that cannot be used is reported by throwing.
    void (*apply)(MichelLevyOptions& options, const std::string& value);
    bool repeatable = false;  // only --mark: a second value of any other would silently win
};

// The parser finds options only through this table. The address of an entry also serves as the
// option's identity when repeats are counted.
const OptionRule kOptionRules[] = {
    {"--illuminant", [](MichelLevyOptions& o, const std::string& v) { o.illuminantCode = illuminantCodeOf(v); }},
    {"--observer", [](MichelLevyOptions& o, const std::string& v) { o.observerCode = observerCodeOf(v); }},
    {"--colours", [](MichelLevyOptions& o, const std::string& v) { o.colours = colourModeOf(v); }},
    {"--output",
     [](MichelLevyOptions& o, const std::string& v) {
         // Comes before the path is stored: it throws for an unknown ending, so a stored path has
         // a matching format.
         o.format = formatOf(v);
         o.output = v;
     }},
    {"--dpi", [](MichelLevyOptions& o, const std::string& v) { o.dpi = dotsPerInch(v); }},
    {"--max-thickness",
     [](MichelLevyOptions& o, const std::string& v) {
         o.maxThicknessUm = thicknessOf("--max-thickness", v);
     }},
    {"--thickness",
     [](MichelLevyOptions& o, const std::string& v) {
         o.thicknessUm = thicknessOf("--thickness", v);
     }},
    {"--mark", [](MichelLevyOptions& o, const std::string& v) { o.marks.push_back(markOf(v)); }, true},
};

}  // namespace

// Words are applied from left to right, and the checks that involve several options wait until the
// end, since those options may come in any order.
MichelLevyOptions parseMichelLevyOptions(int argc, const char* const argv[]) {
    MichelLevyOptions options;
    // Holds table entries instead of words, so "--dpi 100 --dpi=200" counts as the same option
    // twice.
    std::set<const OptionRule*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Returns at once, so help needs no --output. Earlier words have already been checked, and
        // a "--help" standing where an option expects its value is taken as that value.
        if (word == "--help" || word == "-h") {
            options.help = true;
            return options;
        }
        const auto equals = word.find('=');
        // Without "=", the position is npos and the name is the whole word.
        const std::string name = word.substr(0, equals);
        const auto rule = std::find_if(std::begin(kOptionRules), std::end(kOptionRules),
                                       [&name](const OptionRule& r) { return name == r.name; });
        if (rule == std::end(kOptionRules)) {
            // A lone "-" or an empty word counts as a stray argument, not as an option.
            throw UsageError(name.size() > 1 && name[0] == '-'
                                 ? "unknown option " + quotedArgument(name) + " for michel-levy (see mavo-chart --help)"
                                 : "unexpected argument " + quotedArgument(word) + " (see mavo-chart --help)");
        }
        if (!given.insert(&*rule).second && !rule->repeatable) {
            throw UsageError("option " + quotedArgument(name) + " given twice (see mavo-chart --help)");
        }
        if (equals != std::string::npos) {
            // Cut at the first "=", so "--mark=quartz=0.009" hands on "quartz=0.009" whole.
            rule->apply(options, word.substr(equals + 1));
        } else if (i + 1 < argc) {
            // Advancing i uses up the value, so the loop does not read it again as an option. It
            // may start with a dash.
            rule->apply(options, argv[++i]);
        } else {
            throw UsageError("option " + quotedArgument(name) + " needs a value (see mavo-chart --help)");
        }
    }
    // Defaults take part too: "--max-thickness 20" alone is refused, because the section stays at
    // 30. Equal values pass.
    if (options.thicknessUm > options.maxThicknessUm) {
        throw UsageError("--thickness " + numberText(options.thicknessUm) +
                         " lies above the top of the chart, --max-thickness " +
                         numberText(options.maxThicknessUm));
    }
    if (options.output.empty()) {
        throw UsageError("say where the chart goes: --output FILE.pdf, FILE.svg or FILE.png "
                         "(see mavo-chart --help)");
    }
    return options;
}

}  // namespace mavo
