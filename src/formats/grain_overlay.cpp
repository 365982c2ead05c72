// The grains' overlay through cairo: the field's pixels, the outlines set pixel by pixel, the
// labels drawn as white text in a dark halo, legible on any colour.
#include "formats/grain_overlay.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/cairo_plot.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Outlines in a yellow that no interference colour of a grain matches closely.
constexpr std::uint32_t kOutline = 0xffffe600;
constexpr double kLabelPx = 11.0;
constexpr double kHaloPx = 3.0;

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Whether pixel (x, y) of a grain touches another label (4-neighbours, the image's edge apart).
bool onOutline(const GrainRegions& regions, int width, int height, int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    const std::int32_t label = regions.labels[i];
    return label != 0 && ((x > 0 && regions.labels[i - 1] != label) ||
                          (x + 1 < width && regions.labels[i + 1] != label) ||
                          (y > 0 && regions.labels[i - width] != label) ||
                          (y + 1 < height && regions.labels[i + width] != label));
}

// The field and the outlines into the surface's pixels.
void paintField(const GrainSurvey& survey, cairo_surface_t* surface) {
    const int width = survey.layers.width;
    const int height = survey.layers.height;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = &survey.layers.colour[3 * (static_cast<std::size_t>(y) * width + x)];
            row[x] = onOutline(survey.regions, width, height, x, y)
                         ? kOutline
                         : 0xff000000u | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
        }
    }
    cairo_surface_mark_dirty(surface);
}

// A line of text centred on (x, y): a dark halo, then white.
void haloText(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - extents.width / 2.0 - extents.x_bearing, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, kHaloPx);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_fill(cr);
}

}  // namespace

void writeGrainOverlay(const GrainSurvey& survey, std::FILE* file) {
    const std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, survey.layers.width, survey.layers.height));
    requireCairoSuccess(cairo_surface_status(surface.get()));
    paintField(survey, surface.get());
    const std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(surface.get()));
    cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr.get(), kLabelPx);
    for (const GrainReading& reading : survey.readings) {
        const std::string value =
            std::isnan(reading.medianNm)
                ? "-"
                : numberText(std::round(reading.medianNm)) + " nm";
        haloText(cr.get(), reading.centroidX, reading.centroidY - 1.0,
                 "#" + std::to_string(reading.id));
        haloText(cr.get(), reading.centroidX, reading.centroidY + kLabelPx, value);
    }
    requireCairoSuccess(cairo_status(cr.get()));
    requireCairoSuccess(
        cairo_surface_write_to_png_stream(surface.get(), writeToStdioStream, file));
}

}  // namespace mavo
