// 8-bit RGB pictures put into a widget's window through an XImage, on a TrueColor visual.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>
#include <vector>

namespace mavo {

// A picture in client memory, row by row, 8-bit R, G, B.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    RgbPicture() = default;
    RgbPicture(int w, int h) : width(w), height(h), rgb(3 * static_cast<std::size_t>(w) * h) {}
    std::uint8_t* at(int x, int y) { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

// Shows `picture` at the top left of `widget`'s window (nothing on a visual that is not
// TrueColor, or before the widget is realised).
void putPicture(Widget widget, const RgbPicture& picture);

// The width and height of `widget`.
void widgetSize(Widget widget, int& width, int& height);

// The widget's colour resource `resource` (XmNbackground, XmNforeground) as 8-bit R, G, B.
void resourceColour(Widget widget, const char* resource, std::uint8_t rgb[3]);

}  // namespace mavo
