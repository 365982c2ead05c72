// Text through cairo's own font selection, which asks fontconfig for the face.
#include "michel_levy/michel_levy_text.h"

namespace mavo {
namespace {

// Selects the font, then measures and draws text with whatever font the cairo context holds, so
// useFont has to come before the other calls. Alignment and boxes both rest on the text's advance
// width. A boxed label takes two steps: labelBox gives a rectangle that can first be tested for
// overlaps, and drawLabel paints into it, which needs the same font still set for the text to fit.
constexpr const char* kFontFamily = "DejaVu Sans";
constexpr double kLabelPadding = 1.8;  // points round the text of a boxed label
constexpr double kQuarterTurn = 1.5707963267948966;  // π / 2

double alignedX(cairo_t* cr, double x, const std::string& text, Align align) {
    switch (align) {
    case Align::left:
        return x;
    case Align::centre:
        return x - textWidth(cr, text) / 2.0;
    case Align::right:
        return x - textWidth(cr, text);
    }
    return x;
}

}  // namespace

void useFont(cairo_t* cr, double size, Weight weight) {
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           weight == Weight::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, unlike the width of the ink, counts trailing spaces and the room at the glyphs'
    // sides.
    return extents.x_advance;
}

void showText(cairo_t* cr, double x, double y, const std::string& text, Align align) {
    cairo_move_to(cr, alignedX(cr, x, text, align), y);
    cairo_show_text(cr, text.c_str());
    // Showing text leaves a current point behind it; clearing it keeps the next path from starting
    // there.
    cairo_new_path(cr);
}

void showUpwardText(cairo_t* cr, double x, double y, const std::string& text, Align align) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // With y pointing down, cairo's positive angles turn clockwise, so the negative one makes the
    // text read upward. Alignment then works along the vertical: right-aligned text ends at y.
    cairo_rotate(cr, -kQuarterTurn);
    showText(cr, 0.0, 0.0, text, align);
    cairo_restore(cr);
}

void addCharactersWithoutGlyph(cairo_t* cr, const std::string& text, std::string& missing) {
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start + 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so a character of several bytes stays
        // in one piece: µ is c2 b5 and gives one step of two bytes.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
            ++end;
        }
        const std::string character = text.substr(start, end - start);
        start = end;
        // Given a null pointer, cairo allocates the glyph array itself, which is why each round
        // frees it.
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
            font, 0.0, 0.0, character.c_str(), static_cast<int>(character.size()), &glyphs, &count,
            nullptr, nullptr, nullptr);
        // Glyph 0 is the font's "no such character" box.
        const bool lacking = status != CAIRO_STATUS_SUCCESS || count < 1 || glyphs[0].index == 0;
        cairo_glyph_free(glyphs);
        if (lacking && missing.find(character) == std::string::npos) {
            missing += character;
        }
    }
}

Box labelBox(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double width = textWidth(cr, text) + 2.0 * kLabelPadding;
    const double height = font.ascent + font.descent + 2.0 * kLabelPadding;
    // The height comes from the font and not from the text, so labels of one font are equally
    // tall.
    return {x - width / 2.0, y - height / 2.0, x + width / 2.0, y + height / 2.0};
}

void drawLabel(cairo_t* cr, const Box& box, const std::string& text, const Shade& ink,
               const Shade& paper) {
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_set_source_rgb(cr, paper.red, paper.green, paper.blue);
    // The path is kept so that the same rectangle can be stroked as the edge.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, ink.red, ink.green, ink.blue);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    showText(cr, box.left + kLabelPadding, box.top + kLabelPadding + font.ascent, text);
}

}  // namespace mavo
