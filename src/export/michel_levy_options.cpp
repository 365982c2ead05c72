// Parsing the options of `mavo-chart michel-levy`. Like the other commands, an option takes its
// value as the next word or after "=".
#include "export/michel_levy_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "export/chart_options.h"

namespace mavo {
namespace {

// Above this a line would leave the chart within a fraction of a micrometre of the origin;
// the strongest birefringence of a common mineral (rutile) is below 0.3.
constexpr double kMaximumMarkBirefringence = 1.0;

bool hasEnding(const std::string& path, const char* ending) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string end = ending;
    return lower.size() > end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
}

MichelLevyFormat formatOf(const std::string& path) {
    if (hasEnding(path, ".pdf")) {
        return MichelLevyFormat::pdf;
    }
    if (hasEnding(path, ".svg")) {
        return MichelLevyFormat::svg;
    }
    if (hasEnding(path, ".png")) {
        return MichelLevyFormat::png;
    }
    throw UsageError("cannot tell the format of '" + path +
                     "': name the Michel-Levy chart FILE.pdf, FILE.svg or FILE.png");
}

// A whole decimal number, nothing before or after it; nothing if the text is anything else.
bool readNumber(const std::string& text, double& number) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    number = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(number);
}

double positiveNumber(const std::string& option, const std::string& text) {
    double number = 0.0;
    if (!readNumber(text, number) || number <= 0.0) {
        throw UsageError(option + " needs a positive number of micrometres, not '" + text + "'");
    }
    return number;
}

int dotsPerInch(const std::string& text) {
    double number = 0.0;
    if (!readNumber(text, number) || number != std::floor(number) || number < kMinimumDpi ||
        number > kMaximumDpi) {
        throw UsageError("--dpi needs a whole number from " + std::to_string(kMinimumDpi) + " to " +
                         std::to_string(kMaximumDpi) + ", not '" + text + "'");
    }
    return static_cast<int>(number);
}

BirefringenceMark markOf(const std::string& text) {
    const auto equals = text.rfind('=');
    if (equals == std::string::npos) {
        throw UsageError("--mark needs NAME=BIREFRINGENCE, as in quartz=0.009, not '" + text + "'");
    }
    const std::string name = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        throw UsageError("--mark '" + text + "' has no name: give NAME=BIREFRINGENCE, as in quartz=0.009");
    }
    double birefringence = 0.0;
    if (!readNumber(value, birefringence) || birefringence <= 0.0 ||
        birefringence > kMaximumMarkBirefringence) {
        throw UsageError("--mark " + name + " needs a birefringence above 0 and at most 1, not '" +
                         value + "'");
    }
    return {name, birefringence};
}

std::string shortText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

}  // namespace

MichelLevyOptions parseMichelLevyOptions(int argc, const char* const argv[]) {
    MichelLevyOptions options;
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            options.help = true;
            return options;
        }
        if (word.size() < 2 || word[0] != '-') {
            throw UsageError("unexpected argument '" + word + "' (see mavo-chart --help)");
        }
        std::string value;
        bool hasValue = false;
        const auto equals = word.find('=');
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
            hasValue = true;
        }
        static const char* const known[] = {"--illuminant", "--observer",      "--colours",
                                            "--output",     "--dpi",           "--max-thickness",
                                            "--thickness",  "--mark"};
        if (std::find(std::begin(known), std::end(known), word) == std::end(known)) {
            throw UsageError("unknown option '" + word + "' for michel-levy (see mavo-chart --help)");
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                throw UsageError("option '" + word + "' needs a value (see mavo-chart --help)");
            }
            value = argv[++i];
        }
        if (word == "--illuminant") {
            options.illuminantCode = illuminantCodeOf(value);
        } else if (word == "--observer") {
            options.observerCode = observerCodeOf(value);
        } else if (word == "--colours") {
            options.colours = colourModeOf(value);
        } else if (word == "--output") {
            options.format = formatOf(value);
            options.output = value;
            outputGiven = true;
        } else if (word == "--dpi") {
            options.dpi = dotsPerInch(value);
        } else if (word == "--max-thickness") {
            options.maxThicknessUm = positiveNumber(word, value);
        } else if (word == "--thickness") {
            options.thicknessUm = positiveNumber(word, value);
        } else {
            options.marks.push_back(markOf(value));
        }
    }
    if (options.thicknessUm > options.maxThicknessUm) {
        throw UsageError("--thickness " + shortText(options.thicknessUm) +
                         " lies above the top of the chart, --max-thickness " +
                         shortText(options.maxThicknessUm));
    }
    if (!outputGiven) {
        throw UsageError("say where the chart goes: --output FILE.pdf, FILE.svg or FILE.png "
                         "(see mavo-chart --help)");
    }
    return options;
}

}  // namespace mavo
