// The Michel-Levy chart as a file: a page of cairo's PDF or SVG surface, or an image surface
// written as PNG, on any stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "michel_levy/michel_levy_chart.h"
#include "retardation/chart_rows.h"

namespace mavo {

enum class PageFormat { pdf, svg, png };

constexpr int kDefaultDpi = 150;
constexpr int kMinimumDpi = 50;
// A4 at 600 dpi is 7016 x 4961 pixels, some 140 MB while it is drawn; more is no longer a chart
// for a screen or a printer but a mistake.
constexpr int kMaximumDpi = 600;

// Writes the page to `file` (`dpi` for PNG only) and returns the characters of its text that the
// font lacks. Throws std::runtime_error with cairo's reason.
std::string writeMichelLevyPage(std::FILE* file, PageFormat format, int dpi,
                                const MichelLevyChart& chart, const std::vector<ChartRow>& rows);

// Cairo and fontconfig keep the faces, patterns and configuration they have loaded until the
// process ends. Handing them back once the file is written, or has failed, leaves a leak checker
// nothing to report but real leaks. Hold one while pages are written.
class FontCachesRelease {
public:
    FontCachesRelease() = default;
    FontCachesRelease(const FontCachesRelease&) = delete;
    FontCachesRelease& operator=(const FontCachesRelease&) = delete;
    ~FontCachesRelease();
};

}  // namespace mavo
