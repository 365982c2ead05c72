// The Michel-Levy chart drawn by the chart's own cairo drawing into a picture the strip's size,
// with a ring where the answer meets the section's thickness.
#include "mavo_view/michel_levy_strip.h"

#include <cairo.h>

#include <cmath>

#include "formats/cairo_plot.h"
#include "michel_levy/michel_levy_drawing.h"
#include "michel_levy/michel_levy_layout.h"
#include "mavo_view/rgb_image.h"
#include "mavo_view/view_state.h"

namespace mavo {

// Redraws the whole chart with cairo in memory, then copies it to the strip's window. The page is
// scaled to fit the widget with its proportions kept, and the last answer, if there is one, is
// marked with a ring and a vertical line. It reads the shared view state and changes none of it,
// so it can be called for every exposure or new answer.
void paintStrip() {
    Widget strip = viewWidgets.strip;
    if (strip == nullptr || !XtIsRealized(strip) || viewedField->stripRows.empty()) {
        return;
    }
    int width = 0;
    int height = 0;
    widgetSize(strip, width, height);
    if (width <= 1 || height <= 1) {
        return;
    }
    const double pixelsPerPoint = std::min(width / kPageWidthPt, height / kPageHeightPt);
    const MichelLevyChart& chart = viewedField->stripChart;
    const MichelLevyLayout layout = michelLevyLayout(chart.maxThicknessUm, pixelsPerPoint);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
    drawMichelLevyChart(cr, layout, chart, viewedField->stripRows);
    if (markedRetardationNm) {
        // A retardation beyond the chart's field is marked at the field's limit rather than
        // outside it.
        const double x = layout.x(std::min(*markedRetardationNm, kFieldRetardationNm));
        const double y = layout.y(chart.thicknessUm);
        cairo_set_line_width(cr, 2.0 / pixelsPerPoint);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_arc(cr, x, y, 6.0 / pixelsPerPoint, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, x, layout.fieldTop);
        cairo_line_to(cr, x, layout.fieldBottom);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Cairo may hold drawing back; the flush completes it before the surface's bytes are read
    // directly.
    cairo_surface_flush(surface);
    RgbPicture picture(width, height);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        picture.rgb = rgbPixels(surface);
    }
    cairo_surface_destroy(surface);
    putPicture(strip, picture);
}

}  // namespace mavo
