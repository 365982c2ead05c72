// Reading back resource values from live Motif widgets.
#include "x11/widget_values.h"

#include <X11/Xatom.h>
#include <Xm/Xm.h>
#include <fnmatch.h>

namespace mavo::testing {

namespace {

// The pixel that the named colour gets in the default colormap, or nothing if it has none.
bool namedPixel(Widget w, const std::string& colour, Pixel* pixel) {
    Display* display = XtDisplay(w);
    XColor exact{}, screen{};
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    // The call returns two colours: the one the screen can show, whose pixel is used, and the
    // exact one from the colour database. It returns 0 if the name is unknown or no colour cell
    // can be had.
    if (!XAllocNamedColor(display, colormap, colour.c_str(), &screen, &exact)) {
        return false;
    }
    *pixel = screen.pixel;
    return true;
}

::testing::AssertionResult hasPixel(Widget w, const char* resourceName, const std::string& colour) {
    Pixel expected = 0;
    if (!namedPixel(w, colour, &expected)) {
        return ::testing::AssertionFailure() << "no colour named '" << colour << "'";
    }
    // Starts as a value that differs from the expected pixel, so a widget lacking the resource
    // cannot pass by chance.
    Pixel pixel = ~expected;
    XtVaGetValues(w, resourceName, &pixel, nullptr);
    if (pixel != expected) {
        return ::testing::AssertionFailure()
               << resourceName << " is pixel " << pixel << ", '" << colour << "' is " << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Gives an empty string if there is no font list, no first font, or no FONT property on it. The
// font list and the font still belong to the widget and are not freed; only the context and the
// charset are.
std::string fontName(Widget w) {
    XmFontList fontList = nullptr;
    XtVaGetValues(w, XmNfontList, &fontList, nullptr);
    XmFontContext context = nullptr;
    if (fontList == nullptr || !XmFontListInitFontContext(&context, fontList)) {
        return "";
    }
    XmStringCharSet charset = nullptr;
    XFontStruct* font = nullptr;
    std::string name;
    if (XmFontListGetNextFont(context, &charset, &font) && font != nullptr) {
        unsigned long atom = 0;
        // The property's value is an atom, and that atom's name is the XLFD string.
        if (XGetFontProperty(font, XA_FONT, &atom)) {
            char* text = XGetAtomName(XtDisplay(w), atom);
            name = text;
            XFree(text);
        }
        XtFree(charset);
    }
    XmFontListFreeFontContext(context);
    return name;
}

// Unlike a font list, a label string is handed out as a copy, so it is freed here, as is the
// unparsed text.
std::string labelText(Widget w) {
    XmString value = nullptr;
    XtVaGetValues(w, XmNlabelString, &value, nullptr);
    char* text = static_cast<char*>(
        XmStringUnparse(value, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string result = text != nullptr ? text : "";
    XtFree(text);
    XmStringFree(value);
    return result;
}

::testing::AssertionResult hasResourceValue(Widget w, const std::string& resource,
                                            const std::string& value) {
    if (resource == "labelString") {
        const std::string text = labelText(w);
        if (text != value) {
            return ::testing::AssertionFailure() << "label shows '" << text << "'";
        }
        return ::testing::AssertionSuccess();
    }
    if (resource == "fontList") {
        const std::string name = fontName(w);
        // The resource value is the pattern and the font's name the text, so the arguments cannot
        // be swapped. Case is folded because X font names ignore it.
        if (fnmatch(value.c_str(), name.c_str(), FNM_CASEFOLD) != 0) {
            return ::testing::AssertionFailure() << "font in use: '" << name << "'";
        }
        return ::testing::AssertionSuccess();
    }
    if (resource == "selectColor") {
        return hasPixel(w, XmNselectColor, value);
    }
    if (resource == "background") {
        return hasPixel(w, XmNbackground, value);
    }
    // An unknown resource fails instead of passing unchecked; a new one needs its own branch
    // above.
    return ::testing::AssertionFailure() << "no reader for resource '" << resource << "'";
}

}  // namespace mavo::testing
