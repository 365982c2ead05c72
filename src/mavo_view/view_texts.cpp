// The application resources of mavo-view's texts.
#include "mavo_view/view_texts.h"

#include <X11/StringDefs.h>

#include <cstddef>

namespace mavo {

// Loads the viewer's texts from application resources and expands their formats. readViewTexts()
// must run before a text is used: until then the String members are null, and fillIn() reads its
// format without checking for null.
ViewTexts viewTexts;

namespace {

// The toolkit takes String (char*) but never writes through it.
String name(const char* text) { return const_cast<String>(text); }

// Describes one String member by its offset, which Xt adds to the address of viewTexts. Only the
// pointer is stored; the characters remain the toolkit's and must not be freed.
XtResource textResource(const char* resourceName, std::size_t offset) {
    return {name(resourceName), name("Text"), name(XtRString), sizeof(String),
            static_cast<Cardinal>(offset), name(XtRString), name("")};
}

}  // namespace

void readViewTexts(Widget shell) {
    int opacity = 80;
    XtResource resources[] = {
        textResource("mapProgress", offsetof(ViewTexts, mapProgress)),
        textResource("mapReady", offsetof(ViewTexts, mapReady)),
        textResource("mapHidden", offsetof(ViewTexts, mapHidden)),
        textResource("mapFailed", offsetof(ViewTexts, mapFailed)),
        textResource("noAnswer", offsetof(ViewTexts, noAnswer)),
        textResource("noFlags", offsetof(ViewTexts, noFlags)),
        textResource("noThickness", offsetof(ViewTexts, noThickness)),
        textResource("answerFailed", offsetof(ViewTexts, answerFailed)),
        textResource("profileShown", offsetof(ViewTexts, profileShown)),
        textResource("profileFailed", offsetof(ViewTexts, profileFailed)),
        {name("mapOpacity"), name("MapOpacity"), name(XtRInt), sizeof(int),
         static_cast<Cardinal>(offsetof(ViewTexts, mapOpacity)), name(XtRInt), &opacity},
    };
    XtGetApplicationResources(shell, &viewTexts, resources, XtNumber(resources), nullptr, 0);
    // A value out of range falls back to 80 rather than to the nearest limit: 150 becomes 80, not
    // 100.
    if (viewTexts.mapOpacity < 0 || viewTexts.mapOpacity > 100) {
        viewTexts.mapOpacity = 80;
    }
}

std::string fillIn(const char* format, const std::vector<std::string>& values) {
    std::string text;
    std::size_t next = 0;
    // With "%d%% of %s" and the single value "40", %d takes "40", %% gives "%" and %s finds no
    // value left, so the result is "40% of ". Inserted values are not scanned again, so a % inside
    // a reason stays as it is. A % at the very end is compared with the terminating zero and
    // copied.
    for (const char* c = format; *c != '\0'; ++c) {
        if (c[0] == '%' && (c[1] == 'd' || c[1] == 's')) {
            text += next < values.size() ? values[next++] : "";
            ++c;
        } else if (c[0] == '%' && c[1] == '%') {
            text += '%';
            ++c;
        } else {
            text += *c;
        }
    }
    return text;
}

}  // namespace mavo
