// The command with no name: the interference colour chart as a PNG image or CSV numbers.
#include <cstdio>

#include "chart/chart_raster.h"
#include "cli/common_options.h"
#include "cli/usage_error.h"
#include "formats/chart_csv.h"
#include "formats/png_file.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "output/output_file.h"
#include "text/message_text.h"

namespace mavo {
namespace {

// Turns the light and optics options into the rows of the chart and writes them as an image or as
// numbers. The format is settled from the output's name while the command line is still being
// read, so a name that fits neither format is refused before any colour is computed. runChart then
// checks the settings, computes the rows once and passes them to the rasteriser and PNG writer or
// to the CSV writer. The option table serves both the reading of the command line and the help
// text.
enum class ChartFormat { png, csv };

// output and format are set together by the --output setter. The initial format has no effect on a
// run, because runChart refuses an empty output.
struct ChartValues {
    Light light;
    OpticsChoice optics;
    std::string output;  // a path, or "-" for standard output
    ChartFormat format = ChartFormat::csv;
};

// The order of the tests decides the odd cases. A known extension wins over the kind of file, so a
// FIFO called chart.png receives a PNG, while one called chart.pdf counts as a plain stream and
// receives CSV. Only an ordinary file ending in .pdf or .svg reaches the message that points to
// michel-levy.
ChartFormat chartFormatOf(const std::string& path) {
    if (path == "-" || hasExtension(path, ".csv")) {
        return ChartFormat::csv;
    }
    if (hasExtension(path, ".png")) {
        return ChartFormat::png;
    }
    if (isWrittenDirectly(path)) {
        return ChartFormat::csv;  // a FIFO or a device, such as /dev/stdout: a stream, as "-" is
    }
    if (hasExtension(path, ".pdf") || hasExtension(path, ".svg")) {
        throw UsageError("the chart is a PNG image or CSV, not " + quotedArgument(path) +
                         ": the Michel-Levy chart is drawn as PDF or SVG by mavo-chart michel-levy "
                         "--output FILE.pdf");
    }
    throw UsageError("cannot tell the format of " + quotedArgument(path) +
                     ": name it FILE.png or FILE.csv, or use - for CSV on standard output");
}

const std::vector<Option<ChartValues>>& table() {
    static const std::vector<Option<ChartValues>> options = joined(
        joined(lightOptions<ChartValues>(ColourMode::chart), opticsOptions<ChartValues>()),
        {{{"--output", nullptr, OptionKind::value, "FILE",
           "FILE.png: the chart image, 570 x 1100 pixels, as mavo shows it; FILE.csv, or - for "
           "standard output: one line per row with retardation_nm, X, Y, Z, R, G, B (0-1) and the "
           "colour as #rrggbb"},
          [](ChartValues& v, const std::string& s) {
              // Worked out before the path is stored, so a refused name leaves both values as they
              // were.
              v.format = chartFormatOf(s);
              v.output = s;
          }}});
    return options;
}

// Made from commands(), so a command added to that table is listed without a change here. The
// chart itself has an empty name and is passed over. Summaries start at column 15: "  map" gets 10
// spaces and "  michel-levy" gets 2, and a longer name would still get one.
std::string commandList() {
    std::string text = "Commands:\n";
    for (const Command& command : commands()) {
        if (*command.name != '\0') {
            std::string head = std::string("  ") + command.name;
            head += std::string(head.size() < 15 ? 15 - head.size() : 1, ' ');
            text += head + command.summary + "\n";
        }
    }
    text += "Each command's --help tells its options (mavo-chart lookup --help, or mavo-chart "
            "help lookup).\n";
    return text;
}

// The list of commands is passed as the extra section, which helpText places between the options
// and the examples.
std::string chartHelp() {
    return helpText({{"mavo-chart [OPTION]... --output FILE", "mavo-chart COMMAND [OPTION]...",
                      "mavo-chart help [COMMAND]"},
                     {"Writes the interference colour chart of mavo without a display: the colours "
                      "that a birefringent plate shows between crossed polarisers, for retardations "
                      "of 0 to 2497.5 nm in steps of 2.5 nm.",
                      "The optics options change the microscope: parallel polars, another stage "
                      "angle, an accessory plate, a grain whose birefringence disperses; the rows "
                      "then follow the whole model, and with the defaults the chart is mavo's."},
                     chartOptions(),
                     {"mavo-chart --illuminant d65 --output chart.png",
                      "mavo-chart --colours srgb --output chart.csv",
                      "mavo-chart --colours srgb --plate 530 --output lambda-plate.png"},
                     commandList()});
}

}  // namespace

std::vector<OptionDescription> chartOptions() { return descriptionsOf(table()); }

int runChart(const std::vector<std::string>& words) {
    ChartValues values;
    const std::optional<ReadCommandLine> opened =
        openCommand(table(), words, "mavo-chart", values, chartHelp);
    if (!opened) {
        return 0;
    }
    const ReadCommandLine& line = *opened;
    refuseOperands(line, "mavo-chart");
    // There is no default destination, so leaving out --output is an error and not a request for
    // standard output.
    if (values.output.empty()) {
        throw UsageError(
            "say where the chart goes: --output FILE.png, --output FILE.csv or --output - "
            "(see mavo-chart --help)");
    }
    requireChartDispersion(values.optics);
    refuseOutputOverLight(values.output, values.light);
    // ColourMode::chart is the fallback when no colours were chosen. table() passes the same mode
    // to lightOptions, and the two have to be changed together.
    const std::vector<ChartRow> rows =
        computeChartRows(values.light.coloursOr(ColourMode::chart), illuminantOf(values.light),
                         values.light.observerCode, values.optics.optics);
    // Only the PNG needs the rows drawn as pixels; the CSV is written from the rows themselves.
    if (values.format == ChartFormat::png) {
        const RgbImage image = rasteriseChart(rows);
        writeOutput(values.output, [&image](std::FILE* file) { writePng(image, file); });
    } else {
        writeOutput(values.output, [&rows](std::FILE* file) { writeCsv(rows, file); });
    }
    return 0;
}

}  // namespace mavo
