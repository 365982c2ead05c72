// The photograph area: the photograph fitted, zoomed and panned, the map over it while it is
// shown, and the line being dragged; and the way between the area's points and the photograph's
// pixels.
#pragma once

namespace mavo {

// Draws the area anew from the state (view_state.h).
void paintPhoto();

// The whole photograph in the area, as large as it fits, centred.
void fitPhoto();
// Zoom by `factor`, the area's point (x, y) staying over the same place of the photograph.
void zoomPhoto(double factor, double x, double y);
// Moves the photograph by (dx, dy) screen pixels.
void panPhoto(double dx, double dy);

// The photograph's pixel under the area's point (x, y); false outside the photograph.
bool pixelAt(int x, int y, int& pixelX, int& pixelY);
// The photograph's point (in its pixels, not rounded) under the area's point.
void photoPointAt(int x, int y, double& photoX, double& photoY);

}  // namespace mavo
