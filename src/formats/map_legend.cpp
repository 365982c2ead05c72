// The legend strip, drawn once into memory (it is small) and joined under the streamed map.
#include "formats/map_legend.h"

#include <cairo.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "formats/cairo_plot.h"
#include "imaging/false_colour.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Draws a strip with the colour scale, its values and the colours that stand apart from it, and
// joins it below a map. The strip is painted on a cairo image surface and copied out as RGB bytes,
// which libvips then takes as an image of its own. The width chosen from the map's governs the
// whole layout: the scale takes what the margins and the fixed room for the swatches leave over.
constexpr int kLeastLegendWidth = 480;
// cairo's image surfaces end at this side: a wider map has its legend at the left, on white.
constexpr int kWidestLegend = 32767;
constexpr int kMargin = 12;
constexpr int kBarHeight = 16;
constexpr double kFontSize = 12.0;
constexpr int kLegendTicks = 6;

void setColour(cairo_t* cr, const Rgb8& colour) {
    cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void drawLegend(cairo_t* cr, int width, const LegendScale& scale) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const int swatches = 200;  // room at the right for the colours apart
    // At the least legend width of 480 this leaves 480 - 24 - 200 = 256 columns for the scale.
    const int barWidth = width - 2 * kMargin - swatches;
    for (int x = 0; x < barWidth; ++x) {
        // Dividing by one less than the width gives the last column exactly 1, the scale's upper
        // end; the max keeps a bar of one column from dividing by 0.
        setColour(cr, viridis(static_cast<double>(x) / std::max(1, barWidth - 1)));
        cairo_rectangle(cr, kMargin + x, kMargin, 1, kBarHeight);
        cairo_fill(cr);
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    const double baseline = kMargin + kBarHeight + kFontSize + 4;
    // Round values in the units shown: retardation in nm, or birefringence.
    const double lowest = scale.lowestNm * scale.valuePerNm;
    const double highest = scale.highestNm * scale.valuePerNm;
    // A range without extent gets a span of 1, so that the fraction below never divides by 0.
    const double span = highest > lowest ? highest - lowest : 1.0;
    for (const double value : roundTicks(lowest, highest, kLegendTicks)) {
        const double fraction = (value - lowest) / span;
        const std::string text = numberText(value);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        // Uses the same barWidth - 1 as the colours, so a tick stands at the column of its value:
        // halfway along 256 columns, x = 12 + 0.5 * 255 = 139.5.
        const double x = kMargin + fraction * (barWidth - 1);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, x, kMargin + kBarHeight, 1, 4);
        cairo_fill(cr);
        // Centred under its tick but kept inside the strip: a text 30 wide at x = 12 would begin
        // at -3 and is moved to 0.
        cairo_move_to(cr, std::clamp(x - extents.width / 2, 0.0, width - extents.width), baseline);
        cairo_show_text(cr, text.c_str());
    }
    cairo_move_to(cr, kMargin, baseline + kFontSize + 4);
    cairo_show_text(cr, scale.quantity.c_str());
    // Greyed and pale pixels keep a tint of their own colour on the map, so the middle of the
    // scale stands in as the sample for both.
    const struct {
        Rgb8 colour;
        const char* meaning;
    } apart[] = {{kNoAnswerColour, "no answer"},
                 {kDoubtfulColour, "unlike"},
                 {greyed(viridis(0.5)), "greyed: ambiguous"},
                 {paled(viridis(0.5)), "pale: lower bound"}};
    // The bound must match the entries of apart. Rows are 18 pixels apart, so the fourth swatch
    // ends at 12 + 54 + 16 = 82, within the strip's 96.
    for (int i = 0; i < 4; ++i) {
        const double x = width - swatches + kMargin;
        const double y = kMargin + i * (kBarHeight + 2);
        setColour(cr, apart[i].colour);
        cairo_rectangle(cr, x, y, kBarHeight, kBarHeight);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + kBarHeight + 6, y + kBarHeight - 3);
        cairo_show_text(cr, apart[i].meaning);
    }
}

}  // namespace

std::vector<unsigned char> legendPixels(int width, const LegendScale& scale) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kLegendHeight);
    cairo_t* cr = cairo_create(surface);
    drawLegend(cr, width, scale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Kept in a variable because the surface is destroyed before the throw, on either outcome.
    const cairo_status_t status = cairo_surface_status(surface);
    std::vector<unsigned char> pixels;
    if (status == CAIRO_STATUS_SUCCESS) {
        pixels = rgbPixels(surface);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot draw the legend: ") +
                                 cairo_status_to_string(status));
    }
    return pixels;
}

VipsHandle withLegend(VipsImage* map, const LegendScale& scale) {
    const int width = std::clamp(vips_image_get_width(map), kLeastLegendWidth, kWidestLegend);
    const std::vector<unsigned char> pixels = legendPixels(width, scale);
    // The copy lets the image outlive the local pixel vector, which is gone by the time the joined
    // map is computed.
    VipsHandle legend(vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width,
                                                      kLegendHeight, 3, VIPS_FORMAT_UCHAR));
    VipsImage* joined = nullptr;
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    // Join is not tried without a legend image. The failure is only noted here, so that the
    // background array is released before the throw.
    const int failed = legend.get() == nullptr ||
                       vips_join(map, legend.get(), &joined, VIPS_DIRECTION_VERTICAL, "expand",
                                 TRUE, "background", white, nullptr) != 0;
    vips_area_unref(VIPS_AREA(white));
    if (failed) {
        throw std::runtime_error(vipsFailure("cannot join the legend to the map"));
    }
    return VipsHandle(joined);
}

}  // namespace mavo
