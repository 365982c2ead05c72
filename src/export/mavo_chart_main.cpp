// mavo-chart: the interference colour chart without a display, as PNG or CSV, and the way back
// from a colour to its retardations.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "export/chart_options.h"
#include "export/chart_raster.h"
#include "export/csv_writer.h"
#include "export/lookup_report.h"
#include "export/message_text.h"
#include "export/michel_levy_command.h"
#include "export/output_file.h"
#include "export/png_writer.h"
#include "export/standard_streams.h"
#include "export/temporary_file.h"

namespace mavo {
namespace {

int run(int argc, const char* const argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "michel-levy") == 0) {
        return runMichelLevy(argc - 1, argv + 1);
    }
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
        printLookup(options, rows, stderr);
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

// Every failure ends the same way: one line on standard error and status 2. The line is written
// without allocating, since it may report that memory ran out.
int reportFailure(const char* reason) {
    std::fputs("mavo-chart: ", stderr);
    writePrintable(stderr, reason);
    std::fputc('\n', stderr);
    return 2;
}

// The last resort, instead of abort(): std::terminate is what remains when even the exception
// that reports memory running out cannot be made. Nothing here allocates.
[[noreturn]] void endWithoutAbort() {
    removeTemporaryFileNow();
    std::fputs("mavo-chart: out of memory, or an internal failure\n", stderr);
    std::fflush(stderr);
    _exit(2);
}

}  // namespace
}  // namespace mavo

int main(int argc, char* argv[]) {
    std::set_terminate(mavo::endWithoutAbort);
    mavo::prepareStandardStreams();
    try {
        const int status = mavo::run(argc, argv);
        mavo::closeStandardOutput();
        return status;
    } catch (const std::bad_alloc&) {
        return mavo::reportFailure("out of memory");
    } catch (const std::exception& error) {
        return mavo::reportFailure(error.what());
    } catch (...) {
        return mavo::reportFailure("unexpected failure");
    }
}
