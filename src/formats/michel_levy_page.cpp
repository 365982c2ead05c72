// Cairo surfaces of each kind, writing through a stdio stream.
#include "formats/michel_levy_page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>
#include <stdexcept>

#include "formats/cairo_plot.h"
#include "michel_levy/michel_levy_drawing.h"
#include "michel_levy/michel_levy_layout.h"

namespace mavo {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Writes the chart page through cairo to a stdio stream, as PDF, SVG or PNG. Each writer creates
// its surface through a helper that takes ownership before checking the status, so a failed
// surface is released when the check throws. Both then share one drawing routine, which returns
// the characters the font lacks, and that text is passed back to the caller.
Surface owned(cairo_surface_t* surface) {
    Surface result(surface, &cairo_surface_destroy);
    requireCairoSuccess(cairo_surface_status(surface));
    return result;
}

// Draws the chart on `surface`, in points scaled to pixels on a raster.
std::string draw(cairo_surface_t* surface, double pixelsPerPoint, const MichelLevyChart& chart,
                 const std::vector<ChartRow>& rows) {
    cairo_t* cr = cairo_create(surface);
    // A scale of 0 marks a vector page, which stays in points; the layout below is given the same
    // value.
    if (pixelsPerPoint > 0.0) {
        cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
    }
    const std::string missing =
        drawMichelLevyChart(cr, michelLevyLayout(chart.maxThicknessUm, pixelsPerPoint), chart, rows);
    // Read before the context is destroyed and checked after, so that a throw does not leak the
    // context.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    requireCairoSuccess(status);
    return missing;
}

std::string writeVector(std::FILE* file, bool pdf, const MichelLevyChart& chart,
                        const std::vector<ChartRow>& rows) {
    const Surface surface = owned(
        pdf ? cairo_pdf_surface_create_for_stream(writeToStdioStream, file, kPageWidthPt, kPageHeightPt)
            : cairo_svg_surface_create_for_stream(writeToStdioStream, file, kPageWidthPt, kPageHeightPt));
    if (pdf) {
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Michel-Lévy chart");
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "mavo-chart");
    }
    const std::string missing = draw(surface.get(), 0.0, chart, rows);
    // Finishing writes the rest of the file; its status tells whether every write went through.
    cairo_surface_finish(surface.get());
    requireCairoSuccess(cairo_surface_status(surface.get()));
    return missing;
}

std::string writeRaster(std::FILE* file, int dpi, const MichelLevyChart& chart,
                        const std::vector<ChartRow>& rows) {
    // At 600 dpi, with 72 points to the inch, this is about 8.33 pixels per point.
    const double pixelsPerPoint = dpi / kPointsPerInch;
    const Surface surface = owned(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, pixelsFor(kPageWidthPt, pixelsPerPoint), pixelsFor(kPageHeightPt, pixelsPerPoint)));
    const std::string missing = draw(surface.get(), pixelsPerPoint, chart, rows);
    // The image is complete in memory by now, so an error while drawing throws before any PNG byte
    // reaches the file.
    requireCairoSuccess(cairo_surface_write_to_png_stream(surface.get(), writeToStdioStream, file));
    return missing;
}

}  // namespace

std::string writeMichelLevyPage(std::FILE* file, PageFormat format, int dpi,
                                const MichelLevyChart& chart, const std::vector<ChartRow>& rows) {
    // Only this branch uses dpi; the vector formats ignore it.
    if (format == PageFormat::png) {
        return writeRaster(file, dpi, chart, rows);
    }
    return writeVector(file, format == PageFormat::pdf, chart, rows);
}

FontCachesRelease::~FontCachesRelease() {
    // Cairo goes first because its cached fonts hold fontconfig patterns. No cairo object may
    // still be alive here, so this holder must outlast every surface and context.
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace mavo
