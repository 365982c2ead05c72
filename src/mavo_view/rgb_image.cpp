// RGB pictures to X: the pixel of each channel's level worked out once per visual, as the server
// gives it (chart/true_colour_pixel.h), so that a picture goes to the server in one request.
#include "mavo_view/rgb_image.h"

#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "chart/true_colour_pixel.h"

namespace mavo {

// Carries pictures from client memory to a widget's window and reads sizes and colours back from
// widgets. A painter asks for the widget's size, fills an RgbPicture of that size and passes it to
// putPicture, which converts each pixel for the window's visual and sends the whole picture at
// once. No state is kept between calls.
void widgetSize(Widget widget, int& width, int& height) {
    // The toolkit writes through these pointers as Dimension, which is narrower than int, so the
    // caller's ints cannot be passed directly.
    Dimension w = 0;
    Dimension h = 0;
    XtVaGetValues(widget, XtNwidth, &w, XtNheight, &h, nullptr);
    width = w;
    height = h;
}

void resourceColour(Widget widget, const char* resource, std::uint8_t rgb[3]) {
    Pixel pixel = 0;
    XtVaGetValues(widget, resource, &pixel, nullptr);
    XColor colour{};
    colour.pixel = pixel;
    Colormap colormap = 0;
    XtVaGetValues(widget, XtNcolormap, &colormap, nullptr);
    // A colour resource is only a pixel number; the server looks up its colour in the widget's own
    // colormap. The levels come back in 16 bits, and the high byte is kept: 65535 becomes 255.
    XQueryColor(XtDisplay(widget), colormap, &colour);
    rgb[0] = static_cast<std::uint8_t>(colour.red >> 8);
    rgb[1] = static_cast<std::uint8_t>(colour.green >> 8);
    rgb[2] = static_cast<std::uint8_t>(colour.blue >> 8);
}

// The picture's rgb must hold 3 * width * height bytes, as rows are read by that measure without a
// check.
void putPicture(Widget widget, const RgbPicture& picture) {
    if (!XtIsRealized(widget) || picture.width <= 0 || picture.height <= 0) {
        return;
    }
    Display* display = XtDisplay(widget);
    Visual* visual = nullptr;
    int depth = 0;
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, XtWindow(widget), &attributes);
        visual = attributes.visual;
        depth = attributes.depth;
    }
    const std::optional<TrueColourPixels> pixels = TrueColourPixels::forVisual(
        {visual->red_mask, visual->green_mask, visual->blue_mask, visual->bits_per_rgb, depth});
    if (!pixels) {
        return;
    }
    // The channels lie in fields of their own: a colour's pixel is the OR of its channels'.
    std::array<std::array<unsigned long, 256>, 3> channel{};
    for (int level = 0; level < 256; ++level) {
        // Spreads 8 bits over the full 16-bit range: 0 stays 0 and 255 * 257 is 65535.
        const auto wide = static_cast<unsigned short>(level * 257);
        channel[0][level] = pixels->pixel({wide, 0, 0});
        channel[1][level] = pixels->pixel({0, wide, 0});
        channel[2][level] = pixels->pixel({0, 0, wide});
    }
    // Created without data, because bytes_per_line, rows padded to 32 bits, is known only
    // afterwards and sets how much to allocate.
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(picture.width),
                                 static_cast<unsigned>(picture.height), 32, 0);
    if (image == nullptr) {
        return;
    }
    // Has to come from malloc, since XDestroyImage releases it with free.
    image->data = static_cast<char*>(
        std::malloc(static_cast<std::size_t>(image->bytes_per_line) * picture.height));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return;
    }
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* rgb = &picture.rgb[3 * static_cast<std::size_t>(y) * picture.width];
        for (int x = 0; x < picture.width; ++x, rgb += 3) {
            // XPutPixel follows the image's own depth and byte order, so the loop need not know
            // either.
            XPutPixel(image, x, y, channel[0][rgb[0]] | channel[1][rgb[1]] | channel[2][rgb[2]]);
        }
    }
    XPutImage(display, XtWindow(widget), DefaultGC(display, DefaultScreen(display)), image, 0, 0,
              0, 0, static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height));
    XDestroyImage(image);  // frees the data too
}

}  // namespace mavo
