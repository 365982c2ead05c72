// The retardation map over the photograph: computed once, on a thread of its own beside the
// toolkit's loop (which goes on answering clicks and drags), its progress in the status line;
// shown and hidden by `m`, its legend under the photograph while it is shown (the legend's area
// stays, blank, while it is not).
#pragma once

#include <X11/Intrinsic.h>

#include <mutex>
#include <optional>
#include <string>

#include "imaging/photo_preview.h"

namespace mavo {

// What the map's thread hands to the toolkit's loop, under `lock`.
struct MapHandover {
    std::mutex lock;
    int percent = 0;
    bool done = false;
    std::optional<PhotoPreview> map;  // at the photograph preview's size
    std::string failure;
    int wakeUpFd = -1;  // a byte written here wakes the loop (XtAppAddInput on the pipe's end)
};
extern MapHandover mapHandover;

// Shows the map, starting its computation the first time; hides it when it is shown.
void toggleMap(XtAppContext appContext);

// The legend's area drawn (while the map is shown).
void paintLegend();

}  // namespace mavo
