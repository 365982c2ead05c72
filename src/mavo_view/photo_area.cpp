// The photograph area drawn from the reduced photograph (and the map at the same size), nearest
// pixel, into one picture the size of the area.
#include "mavo_view/photo_area.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>

#include "mavo_view/rgb_image.h"
#include "mavo_view/view_state.h"
#include "mavo_view/view_texts.h"

namespace mavo {
namespace {

// Zoom stays between a photograph of a few screen pixels and a pixel of a quarter screen.
constexpr double kLeastZoom = 1e-3;
// At this zoom one photograph pixel covers 64 by 64 screen pixels. zoomPhoto keeps to both limits;
// fitPhoto sets its zoom without them.
constexpr double kMostZoom = 64.0;

// The line's pixels, a step of at most one pixel along its longer side.
void drawLine(RgbPicture& picture, double x0, double y0, double x1, double y1,
              const std::uint8_t colour[3]) {
    // One step per pixel of the longer side leaves no gaps: from (0, 0) to (10, 4) there are 10
    // steps, each 1 across and 0.4 down. With both ends equal there are 0 steps, and a single
    // point is drawn.
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0))));
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
        const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
        // The line is two pixels tall. Each pixel is tested by itself, so a line running out of
        // the area is cut at its edge.
        for (int dy = 0; dy < 2; ++dy) {
            if (x >= 0 && x < picture.width && y + dy >= 0 && y + dy < picture.height) {
                std::copy(colour, colour + 3, picture.at(x, y + dy));
            }
        }
    }
}

}  // namespace

// The zoom is screen pixels per photograph pixel, and left and top are the photograph's point at
// the area's corner. The half takes the middle of the screen pixel: with left 100 and zoom 2, x =
// 10 gives 100 + 10.5 / 2 = 105.25.
void photoPointAt(int x, int y, double& photoX, double& photoY) {
    photoX = viewPlace.left + (x + 0.5) / viewPlace.zoom;
    photoY = viewPlace.top + (y + 0.5) / viewPlace.zoom;
}

bool pixelAt(int x, int y, int& pixelX, int& pixelY) {
    double photoX = 0.0;
    double photoY = 0.0;
    photoPointAt(x, y, photoX, photoY);
    // Rounded down, not towards zero: -0.3 has to become -1, or a point just outside the
    // photograph would count as its pixel 0.
    pixelX = static_cast<int>(std::floor(photoX));
    pixelY = static_cast<int>(std::floor(photoY));
    return pixelX >= 0 && pixelY >= 0 && pixelX < viewedField->width &&
           pixelY < viewedField->height;
}

void fitPhoto() {
    int width = 0;
    int height = 0;
    widgetSize(viewWidgets.photo, width, height);
    // An area without a real size yet is left unfitted, so paintPhoto tries again at its next
    // call.
    if (width <= 1 || height <= 1) {
        return;
    }
    viewPlace.zoom = std::min(static_cast<double>(width) / viewedField->width,
                              static_cast<double>(height) / viewedField->height);
    // A negative value is a margin. A 4000 by 2000 photograph in an 800 by 600 area gets zoom 0.2
    // and top (2000 - 3000) / 2 = -500, which is 100 screen pixels of background above it.
    viewPlace.left = (viewedField->width - width / viewPlace.zoom) / 2.0;
    viewPlace.top = (viewedField->height - height / viewPlace.zoom) / 2.0;
    viewPlace.fitted = true;
}

void zoomPhoto(double factor, double x, double y) {
    const double zoom = std::clamp(viewPlace.zoom * factor, kLeastZoom, kMostZoom);
    // The point under (x, y) is taken with the old zoom, before it is replaced. From left 0 and
    // zoom 1, a factor of 1.25 at x = 400 gives left 400 - 320 = 80, and (400 - 80) * 1.25 is 400
    // again. At a zoom limit nothing moves.
    const double photoX = viewPlace.left + x / viewPlace.zoom;
    const double photoY = viewPlace.top + y / viewPlace.zoom;
    viewPlace.zoom = zoom;
    viewPlace.left = photoX - x / zoom;
    viewPlace.top = photoY - y / zoom;
}

void panPhoto(double dx, double dy) {
    // Moving the photograph right brings an earlier column to the area's left edge, hence the
    // minus. 64 screen pixels at zoom 2 are 32 photograph pixels.
    viewPlace.left -= dx / viewPlace.zoom;
    viewPlace.top -= dy / viewPlace.zoom;
}

void paintPhoto() {
    Widget area = viewWidgets.photo;
    if (area == nullptr || !XtIsRealized(area)) {
        return;
    }
    int width = 0;
    int height = 0;
    widgetSize(area, width, height);
    if (!viewPlace.fitted) {
        fitPhoto();
    }
    std::uint8_t background[3];
    std::uint8_t ink[3];
    resourceColour(area, XtNbackground, background);
    resourceColour(area, XtNforeground, ink);
    RgbPicture picture(width, height);
    // Map and photograph are read at the same index below, so the map is used only when its size
    // matches the preview's.
    const bool withMap = mapShown && mapPreview.width == photoPreview.width &&
                         mapPreview.height == photoPreview.height && !mapPreview.rgb.empty();
    const int opacity = viewTexts.mapOpacity;
    // The view is kept in full photograph pixels, while the colours come from the smaller preview.
    // For a preview 1000 wide of a photograph 4000 wide this is 0.25, and photograph column 2002
    // reads preview column 500.
    const double toPreview = static_cast<double>(photoPreview.width) / viewedField->width;
    for (int y = 0; y < height; ++y) {
        const double photoY = viewPlace.top + (y + 0.5) / viewPlace.zoom;
        const int previewY = static_cast<int>(std::floor(photoY * toPreview));
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = picture.at(x, y);
            const double photoX = viewPlace.left + (x + 0.5) / viewPlace.zoom;
            const int previewX = static_cast<int>(std::floor(photoX * toPreview));
            if (photoX < 0.0 || photoY < 0.0 || previewX >= photoPreview.width ||
                previewY >= photoPreview.height || previewX < 0 || previewY < 0) {
                std::copy(background, background + 3, out);
                continue;
            }
            const std::size_t at =
                3 * (static_cast<std::size_t>(previewY) * photoPreview.width + previewX);
            for (int c = 0; c < 3; ++c) {
                const int seen = photoPreview.rgb[at + c];
                // A weighted mean in whole numbers, the 50 rounding to nearest. At opacity 80, map
                // 200 over photograph 101 gives (16000 + 2020 + 50) / 100 = 180.
                out[c] = static_cast<std::uint8_t>(
                    withMap ? (mapPreview.rgb[at + c] * opacity + seen * (100 - opacity) + 50) / 100
                            : seen);
            }
        }
    }
    if (draggedLine.shown) {
        // The line is kept in photograph coordinates, so it stays on the same grains when the view
        // is zoomed or panned.
        const auto screenX = [](double px) { return (px - viewPlace.left) * viewPlace.zoom; };
        const auto screenY = [](double py) { return (py - viewPlace.top) * viewPlace.zoom; };
        drawLine(picture, screenX(draggedLine.x0), screenY(draggedLine.y0),
                 screenX(draggedLine.x1), screenY(draggedLine.y1), ink);
    }
    putPicture(area, picture);
}

}  // namespace mavo
