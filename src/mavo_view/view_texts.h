// The texts mavo-view fills in as it goes, and the map's opacity: application resources of the
// class "MavoView", their values in the fallback list (fallback_resources.cpp) or a defaults file.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

struct ViewTexts {
    String mapProgress;    // printf format with the percentage done (%d)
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

}  // namespace mavo
