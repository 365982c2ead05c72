// The command line of mavo-chart: what to make, for which illuminant, observer and colours.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "colorimetry/illuminant_choices.h"
#include "export/chart_rows.h"
#include "export/hex_colour.h"
#include "export/retardation_lookup.h"

namespace mavo {

enum class Command { chart, lookup, help, version };
enum class OutputFormat { png, csv };

struct ChartOptions {
    Command command = Command::chart;
    int illuminantCode = defaultIlluminant().code;  // as the program starts
    int observerCode = 1;     // CIE 1931 2°
    ColourMode colours = ColourMode::chart;  // lookup: srgb unless --colours is given
    std::string output;                       // a path, or "-" for standard output
    OutputFormat format = OutputFormat::csv;  // from the output's extension
    Rgb8 lookupColour{0, 0, 0};
    LookupLimits lookupLimits;                   // --orders and --range
    Comparison comparison = Comparison::asTheyAre;
    std::optional<double> thicknessUm;           // for a birefringence column
};

// A command line that cannot be carried out; the message says what is wrong in one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// argv[0] is the program's name. Throws UsageError, also for an option given twice.
ChartOptions parseOptions(int argc, const char* const argv[]);

// The --help text.
std::string usageText();

// The values of --illuminant, --observer and --colours, shared by every command. Throw UsageError.
int illuminantCodeOf(const std::string& name);
int observerCodeOf(const std::string& degrees);
ColourMode colourModeOf(const std::string& name);

// The short name of an illuminant code ("d68"), and the name of an observer code ("2-degree").
std::string illuminantShortName(int illuminantCode);
std::string observerName(int observerCode);

}  // namespace mavo
