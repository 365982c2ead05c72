// The grains' overlay through cairo: the field's pixels, the outlines set pixel by pixel, the
// labels drawn as white text in a dark halo, legible on any colour.
#include "formats/grain_overlay.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/cairo_plot.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Outlines in a yellow that no interference colour of a grain matches closely.
constexpr std::uint32_t kOutline = 0xffffe600;
constexpr double kLabelPx = 11.0;
constexpr double kHaloPx = 3.0;
// Two lines of text fit a grain of this many pixels (some 20 x 20), its id alone one of
// kIdAreaPx; a smaller grain keeps its outline only, so that the text stays legible.
constexpr long kTwoLinesAreaPx = 400;
constexpr long kIdAreaPx = 120;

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

// The box a line of text centred on (x, y, its baseline) covers, its halo included.
struct TextBox {
    double left, top, right, bottom;
    bool meets(const TextBox& other) const {
        return left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
};

TextBox boxOf(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    const double left = x - extents.width / 2.0 - kHaloPx;
    return {left, y + extents.y_bearing - kHaloPx, left + extents.width + 2.0 * kHaloPx,
            y + extents.y_bearing + extents.height + kHaloPx};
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
    // The larger grains labelled first; a label that would cover one drawn already is left out
    // (or shortened to the id), so that every label shown can be read.
    std::vector<const GrainReading*> bySize;
    for (const GrainReading& reading : survey.readings) {
        bySize.push_back(&reading);
    }
    std::stable_sort(bySize.begin(), bySize.end(), [](const GrainReading* a, const GrainReading* b) {
        return a->areaPx > b->areaPx;
    });
    std::vector<TextBox> drawn;
    const auto fits = [&drawn](const std::vector<TextBox>& boxes) {
        for (const TextBox& box : boxes) {
            for (const TextBox& other : drawn) {
                if (box.meets(other)) {
                    return false;
                }
            }
        }
        return true;
    };
    const double width = survey.layers.width;
    for (const GrainReading* reading : bySize) {
        const double y = reading->centroidY;
        const std::string id = "#" + std::to_string(reading->id);
        const std::string value =
            std::isnan(reading->medianNm) ? "-" : numberText(std::round(reading->medianNm)) + " nm";
        // Kept within the picture's sides: a grain at the edge has its label beside it.
        cairo_text_extents_t extents;
        cairo_text_extents(cr.get(), value.c_str(), &extents);
        const double half = std::min(width / 2.0, extents.width / 2.0 + kHaloPx);
        const double x = std::clamp(reading->centroidX, half, width - half);
        const std::vector<TextBox> both = {boxOf(cr.get(), x, y - 1.0, id),
                                           boxOf(cr.get(), x, y + kLabelPx, value)};
        const std::vector<TextBox> alone = {boxOf(cr.get(), x, y + kLabelPx / 2.0, id)};
        if (reading->areaPx >= kTwoLinesAreaPx && fits(both)) {
            haloText(cr.get(), x, y - 1.0, id);
            haloText(cr.get(), x, y + kLabelPx, value);
            drawn.insert(drawn.end(), both.begin(), both.end());
        } else if (reading->areaPx >= kIdAreaPx && fits(alone)) {
            haloText(cr.get(), x, y + kLabelPx / 2.0, id);
            drawn.push_back(alone.front());
        }
    }
    requireCairoSuccess(cairo_status(cr.get()));
    requireCairoSuccess(
        cairo_surface_write_to_png_stream(surface.get(), writeToStdioStream, file));
}

}  // namespace mavo
