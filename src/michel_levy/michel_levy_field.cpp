// Painting the colour field, raster or vector.
#include "michel_levy/michel_levy_field.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "retardation/colour_at_retardation.h"

namespace mavo {
namespace {

// Paints the chart's colour field by one of two routes, chosen by the type of the surface behind
// the cairo context. On an image surface the field's corners become device pixels, one row of
// colours is computed and that row is copied down the image memory; on other surfaces a linear
// gradient fills the rectangle. Both routes take the edges from the layout and the colours from
// the chart rows.
int devicePixel(double value) { return static_cast<int>(std::lround(value)); }

void paintRaster(cairo_t* cr, const MichelLevyLayout& layout, const std::vector<ChartRow>& rows,
                 ColourMode mode) {
    cairo_surface_t* target = cairo_get_target(cr);
    double left = layout.fieldLeft, top = layout.fieldTop;
    double right = layout.fieldRight, bottom = layout.fieldBottom;
    cairo_user_to_device(cr, &left, &top);
    cairo_user_to_device(cr, &right, &bottom);
    const int x0 = devicePixel(left), x1 = devicePixel(right);
    const int y0 = devicePixel(top), y1 = devicePixel(bottom);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    // The writes below go past cairo's clipping straight into memory, so a field that reaches
    // outside the image, or has no area, is left unpainted. This also keeps the divisor x1 - x0
    // above zero.
    if (x0 < 0 || y0 < 0 || x1 > width || y1 > height || x1 <= x0 || y1 <= y0) {
        return;
    }
    // One row of pixels, then copied down the field: the colour depends on retardation only.
    std::vector<std::uint32_t> line(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        // The half samples the centre of the column: in a field 1000 pixels wide the first column
        // takes 0.5 / 1000 * 2500 = 1.25 nm and the last 2498.75 nm.
        const double retardation = (x + 0.5 - x0) / (x1 - x0) * kFieldRetardationNm;
        const Rgb8 colour = colourAtRetardation(rows, mode, retardation);
        line[static_cast<size_t>(x - x0)] = 0xff000000u | std::uint32_t{colour.red} << 16 |
                                             std::uint32_t{colour.green} << 8 | colour.blue;
    }
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = y0; y < y1; ++y) {
        // The stride is in bytes and can be larger than four times the width, so rows are found
        // through it.
        std::memcpy(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4, line.data(),
                    line.size() * sizeof(std::uint32_t));
    }
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
}

void paintVector(cairo_t* cr, const MichelLevyLayout& layout, const std::vector<ChartRow>& rows) {
    cairo_pattern_t* gradient =
        cairo_pattern_create_linear(layout.x(0.0), 0.0, layout.x(kFieldRetardationNm), 0.0);
    // The stops hold the rows' 8-bit colours, so a viewer shows each row's colour exactly at its
    // retardation. Past the last row (2497.5 nm) the pad extension holds its colour to 2500 nm.
    for (const ChartRow& row : rows) {
        // Offsets run from 0 to 1 along the gradient: a row at 1250 nm sits at 0.5.
        cairo_pattern_add_color_stop_rgb(gradient, row.retardationNm / kFieldRetardationNm,
                                         row.shown.red / 255.0, row.shown.green / 255.0,
                                         row.shown.blue / 255.0);
    }
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, layout.fieldLeft, layout.fieldTop, layout.fieldRight - layout.fieldLeft,
                    layout.fieldBottom - layout.fieldTop);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this gives up only the one taken at
    // creation.
    cairo_pattern_destroy(gradient);
}

}  // namespace

void paintColourField(cairo_t* cr, const MichelLevyLayout& layout,
                      const std::vector<ChartRow>& rows, ColourMode mode) {
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
        paintRaster(cr, layout, rows, mode);
    } else {
        paintVector(cr, layout, rows);
    }
}

}  // namespace mavo
