// The command line of `mavo-chart michel-levy`: which chart, for which light, in which file.
#pragma once

#include <string>
#include <vector>

#include "export/chart_rows.h"
#include "export/number_text.h"

namespace mavo {

enum class MichelLevyFormat { pdf, svg, png };

// An extra birefringence line a user asks for, such as quartz=0.009.
struct BirefringenceMark {
    std::string name;
    double birefringence;
};

constexpr int kDefaultDpi = 150;
constexpr int kMinimumDpi = 50;
// A4 at 600 dpi is 7016 x 4961 pixels, some 140 MB while it is drawn; more is no longer a chart
// for a screen or a printer but a mistake.
constexpr int kMaximumDpi = 600;
constexpr double kDefaultMaxThicknessUm = 50.0;
constexpr double kDefaultSectionThicknessUm = 30.0;  // the standard petrographic thin section

struct MichelLevyOptions {
    bool help = false;
    int illuminantCode = 10;  // D68, as mavo starts
    int observerCode = 1;     // CIE 1931 2°
    ColourMode colours = ColourMode::chart;
    std::string output;
    MichelLevyFormat format = MichelLevyFormat::pdf;  // from the output's extension
    int dpi = kDefaultDpi;                            // PNG only
    double maxThicknessUm = kDefaultMaxThicknessUm;
    double thicknessUm = kDefaultSectionThicknessUm;
    std::vector<BirefringenceMark> marks;
};

// argv[0] is the subcommand's own name, "michel-levy". Throws UsageError.
MichelLevyOptions parseMichelLevyOptions(int argc, const char* const argv[]);

}  // namespace mavo
