// The photograph area's input. The application context comes as the handler's client data, for
// the map's thread to report to.
#include "mavo_view/view_input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mavo_view/answer_panel.h"
#include "mavo_view/line_profile.h"
#include "mavo_view/map_overlay.h"
#include "mavo_view/photo_area.h"
#include "mavo_view/rgb_image.h"
#include "mavo_view/view_state.h"

namespace mavo {
namespace {

// A press and release farther apart than this (screen pixels) are a drag, not a click.
constexpr int kClickSlop = 4;
// Zooming out uses the inverse, so one step in and one step out cancel unless a zoom limit was
// met.
constexpr double kZoomStep = 1.25;
// In screen pixels, so an arrow key moves the view equally far at every zoom.
constexpr double kPanStep = 64.0;

// The press being followed, from button down to the same button's release. Button 0 means that
// none is down, and motion is then ignored.
struct Press {
    unsigned button = 0;
    int x = 0, y = 0;       // where it went down
    int lastX = 0, lastY = 0;
    bool dragging = false;
};
Press press;

// A drag may end outside the photograph, so the point is brought to the nearest edge pixel: for a
// width of 4000, -12 gives 0 and 4100 gives 3999. The pixels given to profileLine are thus within
// the photograph.
PixelPoint clampedPixel(int x, int y) {
    double photoX = 0.0;
    double photoY = 0.0;
    photoPointAt(x, y, photoX, photoY);
    return {std::clamp(static_cast<int>(std::floor(photoX)), 0, viewedField->width - 1),
            std::clamp(static_cast<int>(std::floor(photoY)), 0, viewedField->height - 1)};
}

void showDraggedLine(int x, int y) {
    const PixelPoint from = clampedPixel(press.x, press.y);
    const PixelPoint to = clampedPixel(x, y);
    // The halves put the ends at the middle of their pixels. The line drawn joins the same two
    // pixels that are profiled on release.
    draggedLine = {true, from.x + 0.5, from.y + 0.5, to.x + 0.5, to.y + 0.5};
    paintPhoto();
}

// Decides between a click and a drag, so it must run before photoInput clears `press`. A click
// outside the photograph is ignored.
void released(int x, int y) {
    if (press.button != Button1) {
        return;
    }
    if (press.dragging) {
        showDraggedLine(x, y);
        const PixelPoint from = clampedPixel(press.x, press.y);
        const PixelPoint to = clampedPixel(x, y);
        // At a high zoom a drag can stay inside one pixel. The line is then shown, but there is no
        // length to profile.
        if (from.x != to.x || from.y != to.y) {
            profileLine(from, to);
        }
        return;
    }
    int pixelX = 0;
    int pixelY = 0;
    if (pixelAt(x, y, pixelX, pixelY)) {
        answerPixel(pixelX, pixelY);
    }
}

void keyPressed(XKeyEvent& key, XtAppContext appContext) {
    char text[8] = {};
    KeySym symbol = NoSymbol;
    // Only the key symbol is used; the text buffer is there for the call.
    XLookupString(&key, text, sizeof text - 1, &symbol, nullptr);
    int width = 0;
    int height = 0;
    widgetSize(viewWidgets.photo, width, height);
    switch (symbol) {
        case XK_plus: case XK_equal: case XK_KP_Add:
            // The keys zoom about the area's middle, while the wheel zooms about the pointer.
            zoomPhoto(kZoomStep, width / 2.0, height / 2.0);
            break;
        case XK_minus: case XK_KP_Subtract:
            zoomPhoto(1.0 / kZoomStep, width / 2.0, height / 2.0);
            break;
        case XK_0: case XK_KP_0:
            fitPhoto();
            break;
        // The arrows move the view, so the photograph goes the other way: Left shifts it to the
        // right.
        case XK_Left: panPhoto(kPanStep, 0); break;
        case XK_Right: panPhoto(-kPanStep, 0); break;
        case XK_Up: panPhoto(0, kPanStep); break;
        case XK_Down: panPhoto(0, -kPanStep); break;
        case XK_m: case XK_M:
            toggleMap(appContext);
            return;  // repainted when the map is there
        case XK_q: case XK_Q:
            // Ends the process, so control does not run on into the default case.
            quitViewer();
        default:
            return;
    }
    paintPhoto();
}

}  // namespace

void quitViewer() {
    // _Exit does not flush the standard streams, so told lines still in the buffer would be lost
    // without this.
    std::fflush(stdout);
    // The map's thread may be at work inside libvips: the process ends without running the
    // destructors that thread still uses.
    std::_Exit(0);
}

void photoInput(Widget, XtPointer clientData, XEvent* event, Boolean*) {
    auto* appContext = static_cast<XtAppContext>(clientData);
    switch (event->type) {
        case ButtonPress: {
            const XButtonEvent& button = event->xbutton;
            // X reports wheel turns as buttons 4 and 5. They are dealt with before `press` is set,
            // so turning the wheel during a drag does not disturb it.
            if (button.button == Button4 || button.button == Button5) {
                zoomPhoto(button.button == Button4 ? kZoomStep : 1.0 / kZoomStep, button.x,
                          button.y);
                paintPhoto();
                return;
            }
            press = {button.button, button.x, button.y, button.x, button.y, false};
            return;
        }
        case MotionNotify: {
            const XMotionEvent& motion = event->xmotion;
            if (press.button == 0) {
                return;
            }
            // Once set, the flag stays until release, so a drag that returns to its start does not
            // turn into a click.
            if (std::abs(motion.x - press.x) > kClickSlop || std::abs(motion.y - press.y) > kClickSlop) {
                press.dragging = true;
            }
            if (press.button == Button1 && press.dragging) {
                showDraggedLine(motion.x, motion.y);
            } else if (press.button != Button1) {
                // Pans by the movement since the last event, not since the press, because panPhoto
                // adds to the present place. The last position is therefore updated after every
                // motion.
                panPhoto(motion.x - press.lastX, motion.y - press.lastY);
                paintPhoto();
            }
            press.lastX = motion.x;
            press.lastY = motion.y;
            return;
        }
        case ButtonRelease:
            // The release of another button leaves the press being followed as it is.
            if (event->xbutton.button == press.button) {
                released(event->xbutton.x, event->xbutton.y);
                press = Press();
            }
            return;
        case KeyPress:
            keyPressed(event->xkey, appContext);
            return;
        default:
            return;
    }
}

}  // namespace mavo
