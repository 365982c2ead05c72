// mavo-chart: the interference colour chart without a display, as PNG or CSV, and the way back
// from a colour to its retardations.
#include <cstdio>
#include <exception>

#include "export/chart_options.h"
#include "export/chart_raster.h"
#include "export/csv_writer.h"
#include "export/output_file.h"
#include "export/png_writer.h"
#include "export/retardation_lookup.h"

namespace mavo {
namespace {

constexpr int kLookupCount = 5;

void printLookup(const ChartOptions& options, const std::vector<ChartRow>& rows) {
    std::printf("%s under %s, %s observer, %s colours: nearest retardations\n",
                hexColour(options.lookupColour).c_str(),
                illuminantShortName(options.illuminantCode).c_str(),
                observerName(options.observerCode).c_str(),
                options.colours == ColourMode::chart ? "chart" : "srgb");
    std::printf("%14s  %5s  %10s  %s\n", "retardation_nm", "order", "delta_E_ab", "colour");
    for (const RetardationMatch& match : nearestRetardations(options.lookupColour, rows, kLookupCount)) {
        std::printf("%14.1f  %5s  %10.*f  %s\n", match.retardationNm,
                    ordinal(match.order).c_str(), kDistanceDecimals, match.distance,
                    hexColour(match.shown).c_str());
    }
}

int run(int argc, const char* const argv[]) {
    const ChartOptions options = parseOptions(argc, argv);
    if (options.command == Command::help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.command == Command::version) {
        std::puts("mavo-chart " MAVO_VERSION);
        return 0;
    }
    const std::vector<ChartRow> rows =
        computeChartRows(options.colours, options.illuminantCode, options.observerCode);
    if (options.command == Command::lookup) {
        printLookup(options, rows);
        return 0;
    }
    if (options.format == OutputFormat::png) {
        const RgbImage image = rasteriseChart(rows);
        writeOutput(options.output, [&image](std::FILE* file) { writePng(image, file); });
    } else {
        writeOutput(options.output, [&rows](std::FILE* file) { writeCsv(rows, file); });
    }
    return 0;
}

}  // namespace
}  // namespace mavo

int main(int argc, char* argv[]) {
    try {
        return mavo::run(argc, argv);
    } catch (const mavo::UsageError& error) {
        std::fprintf(stderr, "mavo-chart: %s\n", error.what());
    } catch (const mavo::OutputError& error) {
        std::fprintf(stderr, "mavo-chart: %s\n", error.what());
    }
    return 2;
}
