// A small rasteriser for what the chart plan draws: zero-width horizontal and vertical lines with
// both end points, and rectangle outlines as XDrawRectangle draws them.
#include "chart/chart_raster.h"

#include <algorithm>
#include <stdexcept>

#include "chart/chart_plan.h"

namespace mavo {

// Paints the chart into a byte buffer by giving drawOverlayPlan a target that plots pixels.
// rasteriseChart fills the background, draws each row in its shown colour, then lets the plan draw
// over them; rectangles become lines, and lines become single clipped pixels in the current
// colour. The canvas holds a reference to the image, which must outlive it. Reading a pixel back
// has no such clipping, so x and y must lie inside the image.
Rgb8 RgbImage::at(int x, int y) const {
    // Three bytes per pixel, row by row: on a canvas 570 wide, (50, 20) starts at byte 3 * (20 *
    // 570 + 50) = 34350.
    const unsigned char* pixel = &pixels[3 * (static_cast<size_t>(y) * width + x)];
    return {pixel[0], pixel[1], pixel[2]};
}

namespace {

class RasterCanvas final : public OverlayTarget {
public:
    explicit RasterCanvas(RgbImage& image) : image_(image) {}

    void useColour(OverlayColour overlay) override {
        // Goes through the plan's 16-bit request, as the X painter does, before each channel is
        // reduced to its 8-bit level.
        const PlanColour colour = planColour(overlay);
        useShown({trueColourLevel(colour.red), trueColourLevel(colour.green),
                  trueColourLevel(colour.blue)});
    }
    void useShown(const Rgb8& colour) { colour_ = colour; }

    void drawLine(const PlanLine& line) override {
        if (line.x1 != line.x2 && line.y1 != line.y2) {
            throw std::logic_error("the chart plan draws only horizontal and vertical lines");
        }
        // Both ends are included and may come in either order; one of the two loops runs just
        // once, so a line whose ends coincide is one pixel.
        for (int y = std::min(line.y1, line.y2); y <= std::max(line.y1, line.y2); ++y) {
            for (int x = std::min(line.x1, line.x2); x <= std::max(line.x1, line.x2); ++x) {
                plot(x, y);
            }
        }
    }

    void drawRectangle(const PlanRectangle& r) override {
        // The far edges lie at x + width and y + height, so a width of 2 covers three columns.
        const int right = r.x + r.width;
        const int bottom = r.y + r.height;
        drawLine({r.x, r.y, right, r.y});
        drawLine({r.x, bottom, right, bottom});
        drawLine({r.x, r.y, r.x, bottom});
        drawLine({right, r.y, right, bottom});
    }

private:
    // The window clips what falls outside the canvas.
    void plot(int x, int y) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) {
            return;
        }
        unsigned char* pixel = &image_.pixels[3 * (static_cast<size_t>(y) * image_.width + x)];
        pixel[0] = colour_.red;
        pixel[1] = colour_.green;
        pixel[2] = colour_.blue;
    }

    RgbImage& image_;
    Rgb8 colour_{0, 0, 0};
};

}  // namespace

RgbImage rasteriseChart(const std::vector<ChartRow>& rows) {
    RgbImage image;
    image.width = kCanvasWidth;
    image.height = kCanvasHeight;
    image.pixels.resize(3 * static_cast<size_t>(kCanvasWidth) * kCanvasHeight);
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
        image.pixels[i] = kCanvasBackground.red;
        image.pixels[i + 1] = kCanvasBackground.green;
        image.pixels[i + 2] = kCanvasBackground.blue;
    }
    RasterCanvas canvas(image);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        canvas.useShown(rows[row].shown);
        canvas.drawLine(rowLine(row, 0, kBandWidth));
    }
    drawOverlayPlan(canvas);
    return image;
}

}  // namespace mavo
