// Cairo's SVG and image surfaces on a stdio stream.
#include "formats/cairo_plot.h"

#include <cairo-svg.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "text/number_text.h"

namespace mavo {
// Draws plots with cairo and sends them to a stdio stream. writePlot sets up a white page and a
// font, lets the caller's function draw on it, then pushes the SVG or PNG bytes through this write
// function, where a short write becomes a cairo error that requireCairoSuccess later throws. The
// axis functions are meant to be called from within that drawing function and place their labels
// with plotText. rgbPixels stands apart and copies an image surface into packed bytes.
cairo_status_t writeToStdioStream(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

void requireCairoSuccess(cairo_status_t status) {
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(cairo_status_to_string(status));
    }
}

void writePlot(PlotFormat format, int width, int height,
               const std::function<void(cairo_t*)>& draw, std::FILE* file) {
    cairo_surface_t* surface =
        format == PlotFormat::svg
            ? cairo_svg_surface_create_for_stream(writeToStdioStream, file, width, height)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo keeps the first error in the context and ignores later drawing on it, so a surface
    // that could not be created shows up in the status read after draw.
    cairo_t* cr = cairo_create(surface);
    // A new image surface starts black and an SVG page transparent; painting makes both white.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    draw(cr);
    // Read before the context is destroyed, as it holds any drawing error.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS) {
        if (format == PlotFormat::png) {
            status = cairo_surface_write_to_png_stream(surface, writeToStdioStream, file);
        } else {
            // Finishing writes the rest of the SVG; its status tells whether every write went
            // through.
            cairo_surface_finish(surface);
            status = cairo_surface_status(surface);
        }
    }
    // Released before the check below, which may throw.
    cairo_surface_destroy(surface);
    requireCairoSuccess(status);
}

void plotText(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void valueAxis(cairo_t* cr, double x0, double x1, double y, double lowest, double highest,
               int mostTicks, const std::string& title) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    // The half unit puts a line of width 1 on pixel centres, so it fills one row sharply instead
    // of blurring over two.
    cairo_move_to(cr, x0, y + 0.5);
    cairo_line_to(cr, x1, y + 0.5);
    cairo_stroke(cr);
    // An empty range would divide by zero; with a span of 1, a tick at the lowest value lands on
    // x0.
    const double span = highest > lowest ? highest - lowest : 1.0;
    for (const double value : roundTicks(lowest, highest, mostTicks)) {
        // Linear from x0 to x1: with x0 = 60, x1 = 660 and values 0 to 1200, the value 300 lands
        // at 60 + 600 * 0.25 = 210, and its tick is drawn at 210.5.
        const double x = x0 + (x1 - x0) * (value - lowest) / span;
        cairo_move_to(cr, std::round(x) + 0.5, y);
        cairo_line_to(cr, std::round(x) + 0.5, y + 5);
        cairo_stroke(cr);
        const std::string label = numberText(value);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        plotText(cr, x - extents.width / 2, y + 18, label);
    }
    cairo_text_extents_t extents;
    cairo_text_extents(cr, title.c_str(), &extents);
    // Moving back by the text's advance makes the title end at x1.
    plotText(cr, x1 - extents.x_advance, y + 36, title);
}

void verticalAxis(cairo_t* cr, double x, double y0, double y1, double lowest, double highest,
                  int mostTicks, double leastStep, const std::string& title) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, x - 0.5, y0);
    cairo_line_to(cr, x - 0.5, y1);
    cairo_stroke(cr);
    const double span = highest > lowest ? highest - lowest : 1.0;
    for (const double value : roundTicks(lowest, highest, mostTicks, leastStep)) {
        // y grows downwards, so y1 - y0 is negative and larger values go up: with y0 = 300 and y1
        // = 50, a value halfway lands at 175.
        const double y = y0 + (y1 - y0) * (value - lowest) / span;
        cairo_move_to(cr, x - 5, std::round(y) + 0.5);
        cairo_line_to(cr, x, std::round(y) + 0.5);
        cairo_stroke(cr);
        const std::string label = numberText(value);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        // Labels are right-aligned, ending 8 units left of the axis; the baseline sits 4 below the
        // tick to bring the digits level with it.
        plotText(cr, x - 8 - extents.x_advance, y + 4, label);
    }
    plotText(cr, 4, y1 - 10, title);
}

std::vector<unsigned char> rgbPixels(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Widened before multiplying, so a large image does not overflow int.
    std::vector<unsigned char> pixels(3 * static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride, which may be more than 4 * width. Cairo stores an RGB24
        // pixel as a 32-bit number in native byte order, so reading it whole and shifting works on
        // either endianness: 0x00ff8000 gives 255, 128, 0.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            unsigned char* out = &pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            out[0] = (row[x] >> 16) & 0xff;
            out[1] = (row[x] >> 8) & 0xff;
            out[2] = row[x] & 0xff;
        }
    }
    return pixels;
}

}  // namespace mavo
