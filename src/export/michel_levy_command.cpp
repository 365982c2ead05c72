// The michel-levy command: options, the chart rows, and a cairo surface of the file's kind
// writing through the output file's stream.
#include "export/michel_levy_command.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "export/chart_options.h"
#include "export/michel_levy_drawing.h"
#include "export/output_file.h"

namespace mavo {
namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

void check(cairo_status_t status) {
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(cairo_status_to_string(status));
    }
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface owned(cairo_surface_t* surface) {
    Surface result(surface, &cairo_surface_destroy);
    check(cairo_surface_status(surface));
    return result;
}

// Draws the chart on `surface`, in points scaled to pixels on a raster.
void draw(cairo_surface_t* surface, double pixelsPerPoint, const MichelLevyOptions& options,
          const std::vector<ChartRow>& rows) {
    cairo_t* cr = cairo_create(surface);
    if (pixelsPerPoint > 0.0) {
        cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
    }
    drawMichelLevyChart(cr, michelLevyLayout(options.maxThicknessUm, pixelsPerPoint), options, rows);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    check(status);
}

void writeVector(std::FILE* file, const MichelLevyOptions& options, const std::vector<ChartRow>& rows) {
    const bool pdf = options.format == MichelLevyFormat::pdf;
    const Surface surface = owned(
        pdf ? cairo_pdf_surface_create_for_stream(writeToFile, file, kPageWidthPt, kPageHeightPt)
            : cairo_svg_surface_create_for_stream(writeToFile, file, kPageWidthPt, kPageHeightPt));
    if (pdf) {
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Michel-Lévy chart");
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "mavo-chart");
    }
    draw(surface.get(), 0.0, options, rows);
    // Finishing writes the rest of the file; its status tells whether every write went through.
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()));
}

void writeRaster(std::FILE* file, const MichelLevyOptions& options, const std::vector<ChartRow>& rows) {
    const double pixelsPerPoint = options.dpi / kPointsPerInch;
    const Surface surface = owned(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, pixelsFor(kPageWidthPt, pixelsPerPoint), pixelsFor(kPageHeightPt, pixelsPerPoint)));
    draw(surface.get(), pixelsPerPoint, options, rows);
    check(cairo_surface_write_to_png_stream(surface.get(), writeToFile, file));
}

// Cairo and fontconfig keep the faces, patterns and configuration they have loaded until the
// process ends. Handing them back once the file is written, or has failed, leaves a leak checker
// nothing to report but real leaks.
struct FontCachesRelease {
    FontCachesRelease() = default;
    FontCachesRelease(const FontCachesRelease&) = delete;
    FontCachesRelease& operator=(const FontCachesRelease&) = delete;
    ~FontCachesRelease() {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

}  // namespace

int runMichelLevy(int argc, const char* const argv[]) {
    const MichelLevyOptions options = parseMichelLevyOptions(argc, argv);
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    const std::vector<ChartRow> rows =
        computeChartRows(options.colours, options.illuminantCode, options.observerCode);
    const FontCachesRelease release;
    writeOutput(options.output, [&options, &rows](std::FILE* file) {
        if (options.format == MichelLevyFormat::png) {
            writeRaster(file, options, rows);
        } else {
            writeVector(file, options, rows);
        }
    });
    return 0;
}

}  // namespace mavo
