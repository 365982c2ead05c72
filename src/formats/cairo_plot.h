// Cairo on a stdio stream: its write function and status check, and plots drawn into an SVG or PNG
// with the few pieces they share: a white page, text, and a horizontal axis of values.
#pragma once

#include <cairo.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace mavo {

enum class PlotFormat { svg, png };

// Cairo's write function for a stdio stream given as the closure.
cairo_status_t writeToStdioStream(void* closure, const unsigned char* data, unsigned int length);

// Throws std::runtime_error with cairo's reason unless `status` is success.
void requireCairoSuccess(cairo_status_t status);

// Draws on a `width` x `height` page of the format and writes it to `file`. Throws
// std::runtime_error with cairo's reason.
void writePlot(PlotFormat format, int width, int height,
               const std::function<void(cairo_t*)>& draw, std::FILE* file);

// The pixels of an image surface of CAIRO_FORMAT_RGB24 (flushed), 8-bit R, G, B, row by row.
std::vector<unsigned char> rgbPixels(cairo_surface_t* surface);

// Text with its left end at x, its baseline at y, in the plots' font.
void plotText(cairo_t* cr, double x, double y, const std::string& text);

// A horizontal axis from x0 to x1 at y for values from `lowest` to `highest`, a tick and a label
// below it at each round value (roundTicks, at most `mostTicks`), and `title` under them at the
// right.
void valueAxis(cairo_t* cr, double x0, double x1, double y, double lowest, double highest,
               int mostTicks, const std::string& title);

// A vertical axis from y0 (the lowest value, at the bottom) up to y1 at x, labelled at its left
// the same way; `leastStep` 1 for counts. `title` stands above it.
void verticalAxis(cairo_t* cr, double x, double y0, double y1, double lowest, double highest,
                  int mostTicks, double leastStep, const std::string& title);

}  // namespace mavo
