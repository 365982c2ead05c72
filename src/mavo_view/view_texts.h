// The texts mavo-view fills in as it goes, and the map's opacity: application resources of the
// class "MavoView", their values in the fallback list (fallback_resources.cpp) or a defaults file.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

namespace mavo {

// The texts with values are formats in the manner of printf: each %d or %s takes the next value,
// %% is a percent sign (fillIn).
struct ViewTexts {
    String mapProgress;    // with the percentage done (%d)
    String mapReady;
    String mapHidden;
    String mapFailed;      // with the reason (%s)
    String noAnswer;
    String noFlags;
    String noThickness;
    String answerFailed;   // with the reason (%s)
    String profileShown;   // with the end's nm, its order and the mean dE*ab (%s each)
    String profileFailed;  // with the reason (%s)
    int mapOpacity = 80;   // percent of the map's colour over the photograph
};
extern ViewTexts viewTexts;

// Reads them for the application shell `shell`.
void readViewTexts(Widget shell);

// `format` with each %d or %s replaced by the next of `values` (nothing once they run out), %% by
// a percent sign; any other % stays as it is. A resource's format cannot reach past its values.
std::string fillIn(const char* format, const std::vector<std::string>& values);

}  // namespace mavo
