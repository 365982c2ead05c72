// A click answered: the pixel read again from the photographs and answered whole through the
// pixel pipeline, as map's CSV answers it, so that the two agree on every pixel.
#include "mavo_view/answer_panel.h"

#include <Xm/Xm.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "formats/csv_number.h"
#include "formats/pixel_flag_names.h"
#include "imaging/field_pixels.h"
#include "mavo_view/michel_levy_strip.h"
#include "mavo_view/view_state.h"
#include "mavo_view/view_texts.h"
#include "output/standard_streams.h"
#include "retardation/interference_order.h"
#include "retardation/retardation_lookup.h"
#include "text/hex_colour.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Answers one pixel of the viewed photograph and spreads the result over the window and standard
// output. answerPixel reopens the photographs, gets the answer from the shared viewedField, fills
// the text rows, and then updates labels, swatch, strip and printed line in that order. The
// widgets and the marked retardation are state shared with the rest of the viewer, so a failed
// reading returns before touching them, except for the status line.
void setLabel(Widget label, const std::string& text) {
    XmString string = XmStringCreateLocalized(const_cast<char*>(text.c_str()));
    XtVaSetValues(label, XmNlabelString, string, nullptr);
    XmStringFree(string);
}

// Goes through the CSV's own number writer, so the printed line shows the same digits as the CSV;
// the writer ends a field with a comma, which is cut off again.
std::string csvNumber(double value) {
    std::string text;
    appendCsvNumber(text, value);
    text.pop_back();  // the comma
    return text;
}

void showSwatch(const Rgb8& colour) {
    Widget swatch = viewWidgets.swatch;
    XColor wanted{};
    // X colours have 16 bits a channel, and 257 stretches 8 bits over that range exactly: 0 stays
    // 0, 128 becomes 32896 and 255 becomes 65535.
    wanted.red = static_cast<unsigned short>(colour.red * 257);
    wanted.green = static_cast<unsigned short>(colour.green * 257);
    wanted.blue = static_cast<unsigned short>(colour.blue * 257);
    Colormap colormap = 0;
    XtVaGetValues(swatch, XmNcolormap, &colormap, nullptr);
    // XAllocColor returns 0 when it cannot give a colour, and the swatch then keeps its former
    // one. On success it fills in wanted.pixel, which is what the widget needs.
    if (XAllocColor(XtDisplay(swatch), colormap, &wanted) != 0) {
        XtVaSetValues(swatch, XmNbackground, wanted.pixel, nullptr);
    }
}

}  // namespace

// An empty retardation decides the wording, and order is then not looked at: pixel 3,4 without
// answer or flags gives "pixel 3,4: no answer, flags none".
std::string pixelLine(int x, int y, const std::string& retardation, int order,
                      const std::string& flags) {
    std::string line = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": ";
    line += retardation.empty() ? "no answer"
                                : retardation + " nm, " + ordinal(order) + " order";
    return line + ", flags " + (flags.empty() ? "none" : flags);
}

void showStatus(const std::string& text) {
    // Without a status widget the text is dropped, so a call made while there is none does no
    // harm.
    if (viewWidgets.status != nullptr) {
        setLabel(viewWidgets.status, text);
    }
}

void answerPixel(int x, int y) {
    std::vector<FieldPixel> pixels;
    // The photographs live inside this block and are released at its end, while pixels, declared
    // outside, carries the answer on.
    try {
        const OpenedPhotos photos = reopenField();
        pixels = answerPoints(photos.sources(), *viewedField->answers,
                              viewedField->seriesAlone.get(), {{x, y}});
    } catch (const std::exception& error) {
        showStatus(fillIn(viewTexts.answerFailed, {error.what()}));
        return;
    }
    const PixelAnswer& answer = pixels.front().answer;
    const MapAnswers& answers = *viewedField->answers;
    const std::string flags = pixelFlagNames(answer.flags);
    const Rgb8 colour = eightBitSrgb(linearOfKey(pixels.front().keys.plain));
    std::array<std::string, kPanelRows> rows;
    rows[kPixelRow] = std::to_string(x) + ", " + std::to_string(y);
    rows[kColourRow] = hexColour(colour);
    rows[kFlagsRow] = flags.empty() ? viewTexts.noFlags : flags;
    std::string retardation;
    int order = 0;
    // A negative row means no answer; it must not reach retardationNm, and the same test guards
    // otherRow.
    if (answer.row >= 0) {
        const double nm = answers.retardationNm(answer.row);
        retardation = csvNumber(nm);
        order = interferenceOrder(nm);
        rows[kRetardationRow] = numberText(nm) + " nm";
        rows[kOrderRow] = ordinal(order);
        rows[kOtherRow] = answer.otherRow < 0
                              ? "-"
                              : numberText(answers.retardationNm(answer.otherRow)) + " nm, " +
                                    ordinal(interferenceOrder(
                                        answers.retardationNm(answer.otherRow)));
        const std::optional<double>& thickness = viewedField->values.thicknessUm;
        // Retardation in nm over thickness in um needs the factor 1000: 270 nm at 30 um gives 270
        // / 30000 = 0.009.
        rows[kBirefringenceRow] =
            thickness ? significantText(nm / (1000.0 * *thickness), 3) + " at " +
                            numberText(*thickness) + " um"
                      : viewTexts.noThickness;
        // Set or cleared before paintStrip is called below, so that the strip is drawn with this
        // pixel's mark and not the previous one's.
        markedRetardationNm = nm;
    } else {
        rows[kRetardationRow] = viewTexts.noAnswer;
        rows[kOrderRow] = rows[kOtherRow] = rows[kBirefringenceRow] = "-";
        markedRetardationNm.reset();
    }
    // Both branches above fill the same rows, so no label keeps text from an earlier click.
    for (int i = 0; i < kPanelRows; ++i) {
        setLabel(viewWidgets.values[i], rows[i]);
    }
    showSwatch(colour);
    paintStrip();
    tellLine(pixelLine(x, y, retardation, order, flags));
}

void tellLine(const std::string& line) {
    try {
        std::fputs((line + "\n").c_str(), stdout);
        // Flushing at once brings out a lost output here, inside the try, and lets a reader on a
        // pipe see the line straight after the click.
        flushStandardOutput();
    } catch (const std::exception& error) {
        showStatus(error.what());
    }
}

}  // namespace mavo
