// The shared options' values and help.
#include "cli/common_options.h"

#include "cli/usage_error.h"
#include "colorimetry/observer_choices.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// "LO-HI": the two ends, split at the hyphen after the first character; false without one.
bool splitSpan(const std::string& text, std::string& low, std::string& high) {
    const auto hyphen = text.find('-', 1);
    if (hyphen == std::string::npos) {
        return false;
    }
    low = text.substr(0, hyphen);
    high = text.substr(hyphen + 1);
    return true;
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
    const ObserverChoice* choice = observerByDegrees(degrees);
    if (choice == nullptr) {
        throw UsageError("unknown observer " + quotedArgument(degrees) + ": use 2 or 10 (degrees)");
    }
    return choice->code;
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

LookupLimits withOrders(LookupLimits limits, const std::string& text) {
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
    if (span && highest < lowest) {
        throw UsageError("--orders " + quotedArgument(text) +
                         " is reversed: give the lower order first");
    }
    limits.lowestOrder = lowest;
    limits.highestOrder = highest;
    return limits;
}

LookupLimits withRange(LookupLimits limits, const std::string& text) {
    std::string low;
    std::string high;
    double lowest = 0.0;
    double highest = 0.0;
    if (!splitSpan(text, low, high) || !readNumber(low, lowest) || !readNumber(high, highest) ||
        lowest < 0.0 || highest < 0.0) {
        throw UsageError("--range needs two retardations in nm, LO-HI as in 300-900, not " +
                         quotedArgument(text));
    }
    if (highest < lowest) {
        throw UsageError("--range " + quotedArgument(text) +
                         " is reversed: give the lower end first");
    }
    limits.lowestNm = lowest;
    limits.highestNm = highest;
    return limits;
}

double thicknessOf(const std::string& option, const std::string& text) {
    double number = 0.0;
    if (!readNumber(text, number) || number <= 0.0 || number > kLargestThicknessUm) {
        throw UsageError(option + " needs a positive number of micrometres, at most " +
                         numberText(kLargestThicknessUm) + ", not " + quotedArgument(text));
    }
    return number;
}

OptionDescription illuminantDescription() {
    return {"--illuminant", nullptr, OptionKind::value, "NAME",
            illuminantShortNameList() + " (CIE A); default " + defaultIlluminant().shortName +
                ", as in mavo"};
}

OptionDescription observerDescription() {
    return {"--observer", nullptr, OptionKind::value, "2|10",
            "CIE 1931 2-degree (default) or CIE 1964 10-degree observer"};
}

OptionDescription coloursDescription(ColourMode defaultMode) {
    const bool chartDefault = defaultMode == ColourMode::chart;
    return {"--colours", nullptr, OptionKind::value, "MODE",
            std::string("chart: the colours mavo draws, the CIE 1931 RGB of the sums, scaled so "
                        "that the brightest component of the chart is 1") +
                (chartDefault ? " (the default)" : "") +
                "; srgb: the colours as an eye adapted to the illuminant sees them, for an sRGB "
                "screen or print" +
                (chartDefault ? "" : " (the default)")};
}

OptionDescription ordersDescription() {
    return {"--orders", nullptr, OptionKind::value, "N|N-M",
            "only retardations of order N, or of orders N to M (the 1st is 0 to 551 nm, the 2nd "
            "551 to 1102 nm, ...)"};
}

OptionDescription rangeDescription() {
    return {"--range", nullptr, OptionKind::value, "LO-HI", "only retardations from LO to HI nm"};
}

}  // namespace mavo
