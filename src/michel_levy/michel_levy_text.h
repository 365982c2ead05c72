// Text on the Michel-Levy chart: DejaVu Sans (found through fontconfig) at a size in points,
// placed by its baseline, and boxed labels that stay readable over any colour.
#pragma once

#include <cairo.h>

#include <string>

namespace mavo {

enum class Align { left, centre, right };
enum class Weight { normal, bold };

void useFont(cairo_t* cr, double size, Weight weight = Weight::normal);
double textWidth(cairo_t* cr, const std::string& text);

// Draws `text` in the current colour with its baseline at y, aligned on x. With `upward` the
// text is turned a quarter turn counter-clockwise and reads from bottom to top, starting at y,
// its baseline on x.
void showText(cairo_t* cr, double x, double y, const std::string& text, Align align = Align::left);
void showUpwardText(cairo_t* cr, double x, double y, const std::string& text,
                    Align align = Align::left);

// Adds to `missing` each character of `text` for which the current font has no glyph and that
// `missing` does not hold yet: a font without them draws boxes in their place.
void addCharactersWithoutGlyph(cairo_t* cr, const std::string& text, std::string& missing);

struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// The box a label of the current font takes when centred on (x, y), padding included.
Box labelBox(cairo_t* cr, double x, double y, const std::string& text);
// Draws the label in that box: `ink` text on a `paper` ground with an `ink` edge.
struct Shade {
    double red, green, blue;
};
void drawLabel(cairo_t* cr, const Box& box, const std::string& text, const Shade& ink,
               const Shade& paper);

}  // namespace mavo
