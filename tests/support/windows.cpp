// Window lookup, XTest clicks and pixel reading for the end-to-end tests.
#include "support/windows.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace mavo::testing {

namespace {

// Drives and inspects X windows from a test. Lookups walk the window tree and poll with short
// sleeps until a state is reached or time runs out; input goes through XTest at root coordinates,
// with a sync and a pause between steps so that clients see separate events. Pixel reading copies
// a drawable into memory, from which ink patterns are cut as rows of '#' and '.', so that a
// window's text can be compared with text drawn offscreen.
void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Swallows the errors (BadWindow, mostly) of requests about windows that other clients may
// destroy at any moment, such as a window manager's frames, while the guard lives. Xlib's default
// handler would end the test program instead.
class IgnoredErrors {
public:
    // Xlib keeps one error handler for the whole process. Each guard puts back the handler it
    // found, so guards may nest as long as they end in reverse order.
    explicit IgnoredErrors(Display* display)
        : display_(display), previous_(XSetErrorHandler(ignoreErrors)) {}
    ~IgnoredErrors() {
        XSync(display_, False);  // errors of the guarded requests arrive before the handler goes
        XSetErrorHandler(previous_);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    Display* display_;
    XErrorHandler previous_;
};

bool fetchName(Display* display, Window window, std::string& name) {
    const IgnoredErrors guard(display);
    char* windowName = nullptr;
    // A window without a name and one already destroyed both end here, and name is left untouched.
    if (XFetchName(display, window, &windowName) == 0 || windowName == nullptr) {
        return false;
    }
    name = windowName;
    XFree(windowName);
    return true;
}

// Searches depth first, testing a window before its children, so a match nearer the root wins
// within a branch. A window that fails the test is still descended into, which is how clients
// inside a window manager's frames are found. Gives 0 if nothing matches.
Window findNamed(Display* display, Window window, const std::string& name) {
    std::string windowName;
    if (fetchName(display, window, windowName) && windowName == name &&
        isViewable(display, window)) {
        return window;
    }
    for (Window child : childWindows(display, window)) {
        if (Window found = findNamed(display, child, name)) {
            return found;
        }
    }
    return 0;
}

// Cuts the rows down to the smallest box holding every '#', so that patterns compare equal
// wherever the ink lay. For "....", ".#..", "..#." top is 1, bottom 2, left 1 and right 2, giving
// "#.", ".#". Without ink top stays -1 and the result is empty.
std::vector<std::string> crop(const std::vector<std::string>& rows) {
    int top = -1, bottom = -1, left = 1 << 30, right = -1;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        const auto first = rows[y].find('#');
        if (first == std::string::npos) {
            continue;
        }
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, static_cast<int>(first));
        right = std::max(right, static_cast<int>(rows[y].rfind('#')));
    }
    std::vector<std::string> out;
    for (int y = top; top >= 0 && y <= bottom; ++y) {
        out.push_back(rows[y].substr(left, right - left + 1));
    }
    return out;
}

}  // namespace

// Children come in stacking order, bottom first, as XQueryTree lists them. A window that no longer
// exists gives an empty list.
std::vector<Window> childWindows(Display* display, Window window) {
    const IgnoredErrors guard(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

// Follows one child index per level; an empty path gives the window itself. Indices must not be
// negative, since only the upper bound is checked.
Window descendant(Display* display, Window window, const std::vector<int>& path) {
    for (int index : path) {
        const std::vector<Window> children = childWindows(display, window);
        if (index >= static_cast<int>(children.size())) {
            return 0;
        }
        // Index 0 is the topmost child: of three children listed bottom to top, index 0 takes
        // element 2 and index 2 takes element 0.
        window = children[children.size() - 1 - index];
    }
    return window;
}

// IsViewable requires the window and all its ancestors to be mapped, so a mapped window inside an
// unmapped frame gives false. So does a destroyed window.
bool isViewable(Display* display, Window window) {
    const IgnoredErrors guard(display);
    XWindowAttributes attributes{};
    const bool ok = XGetWindowAttributes(display, window, &attributes) != 0;
    return ok && attributes.map_state == IsViewable;
}

// Waiting for false also succeeds when the window is destroyed. The state is tested before the
// first sleep, so zero seconds still checks once.
bool waitForViewable(Display* display, Window window, bool viewable, double seconds) {
    for (double waited = 0; waited <= seconds; waited += 0.02) {
        if (isViewable(display, window) == viewable) {
            return true;
        }
        pause(20);
    }
    return false;
}

// Being unmapped is not enough: an iconified window can be unviewable while still inside its
// frame. The window must also be a direct child of the root again. A destroyed window never
// qualifies, because its XQueryTree fails.
bool waitForWithdrawn(Display* display, Window window, double seconds) {
    for (double waited = 0; waited <= seconds; waited += 0.02) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        bool released = false;
        {
            const IgnoredErrors guard(display);
            if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
                XFree(children);
                released = parent == root;
            }
        }
        if (released && !isViewable(display, window)) {
            return true;
        }
        pause(20);
    }
    return false;
}

Window waitForNamedWindow(Display* display, const std::string& name, double seconds) {
    for (double waited = 0; waited <= seconds; waited += 0.05) {
        // A window can vanish between listing it and reading its name (the window manager's
        // own come and go): its BadWindow must not end the test.
        auto previous = XSetErrorHandler(ignoreErrors);
        // The guards inside the search restore this outer handler, not the default one, as each of
        // them ends.
        const Window found = findNamed(display, DefaultRootWindow(display), name);
        XSync(display, False);
        XSetErrorHandler(previous);
        if (found != 0) {
            return found;
        }
        pause(50);
    }
    return 0;
}

Rect rootGeometry(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own origin is translated to root coordinates instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

void moveTopLevel(Display* display, Window window, int x, int y) {
    // A window manager may intercept this request and choose the position itself. The sync shows
    // only that the server has handled the request, not that the window has moved.
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

void closeThroughWindowManager(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // source: a pager or a user's direct action
    // Sent to the root with the substructure masks, the message reaches the window manager, which
    // then decides how to close the window. It may still exist when this returns.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

void click(Display* display, Window window) {
    const Rect r = rootGeometry(display, window);
    // XTest buttons act wherever the pointer is, so it must be moved first. A window at x 100 with
    // width 50 is clicked at x 125; whatever window is on top at that point receives the click.
    XTestFakeMotionEvent(display, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void clickAt(Display* display, Window window, int x, int y, unsigned button) {
    const Rect r = rootGeometry(display, window);
    // The offsets count from the window's top left corner and are not clamped, so a point outside
    // it clicks whatever lies there.
    XTestFakeMotionEvent(display, -1, r.x + x, r.y + y, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void dragAcross(Display* display, Window window, int x0, int y0, int x1, int y1) {
    const Rect r = rootGeometry(display, window);
    XTestFakeMotionEvent(display, -1, r.x + x0, r.y + y0, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        pause(20);
        // Intermediate motions let the program see a drag rather than a jump. Multiplying before
        // dividing makes the last step land exactly on the end: from 10 to 50 the offsets are 15,
        // 20 and so on up to 50.
        XTestFakeMotionEvent(display, -1, r.x + x0 + (x1 - x0) * i / kSteps,
                             r.y + y0 + (y1 - y0) * i / kSteps, CurrentTime);
        XSync(display, False);
    }
    pause(30);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void pressKey(Display* display, unsigned long keysym) {
    // Only the key itself is pressed, without modifiers: a keysym that needs Shift, such as a
    // capital letter, yields the unshifted one. The event goes to the window holding the keyboard
    // focus.
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

Pixels::Pixels(Display* display, Drawable drawable, int width, int height)
    : width_(width), height_(height), data_(static_cast<size_t>(width) * height) {
    // The requested rectangle must lie within the drawable, and a window must be viewable, or the
    // server answers with an error.
    XImage* image = XGetImage(display, drawable, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            data_[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff);
        }
    }
    XDestroyImage(image);
}

bool Pixels::contains(uint32_t colour) const {
    return std::find(data_.begin(), data_.end(), colour) != data_.end();
}

Pixels windowPixels(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return Pixels(display, window, attributes.width, attributes.height);
}

// Takes snapshots 150 ms apart and returns once two in a row are equal, so a pause in drawing
// longer than that counts as settled. Running out of time also returns normally, and the caller is
// not told which happened.
void waitUntilSettled(Display* display, Window window, double seconds) {
    auto snapshot = [&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        const Pixels pixels(display, window, attributes.width, attributes.height);
        std::vector<uint32_t> all;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                all.push_back(pixels.at(x, y));
            }
        }
        return all;
    };
    std::vector<uint32_t> previous = snapshot();
    for (double waited = 0; waited < seconds; waited += 0.15) {
        pause(150);
        std::vector<uint32_t> current = snapshot();
        if (current == previous) {
            return;
        }
        previous = std::move(current);
    }
}

// The margin leaves out borders that might share the ink colour. Only exact matches count as ink,
// so blended edge pixels become '.'.
std::vector<std::string> inkPattern(Display* display, Window window, uint32_t ink, int margin) {
    const Pixels pixels = windowPixels(display, window);
    std::vector<std::string> rows;
    for (int y = margin; y < pixels.height() - margin; ++y) {
        std::string row;
        for (int x = margin; x < pixels.width() - margin; ++x) {
            row += pixels.at(x, y) == ink ? '#' : '.';
        }
        rows.push_back(row);
    }
    return crop(rows);
}

// Draws the text black on white in a pixmap and crops it as inkPattern does, which makes the two
// results comparable. A font that cannot be loaded gives an empty pattern, just as text without
// ink does.
std::vector<std::string> textPattern(Display* display, const std::string& text,
                                     const std::string& font) {
    XFontStruct* fontInfo = XLoadQueryFont(display, font.c_str());
    if (fontInfo == nullptr) {
        return {};
    }
    // The extra 4 pixels leave 2 on each side, matching the offset of 2 used for drawing: text 30
    // wide gets a pixmap 34 wide.
    const int width = XTextWidth(fontInfo, text.c_str(), static_cast<int>(text.size())) + 4;
    const int height = fontInfo->ascent + fontInfo->descent + 4;
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, width, height,
                                        DefaultDepth(display, DefaultScreen(display)));
    XGCValues values{};
    values.font = fontInfo->fid;
    values.foreground = WhitePixel(display, DefaultScreen(display));
    GC gc = XCreateGC(display, pixmap, GCFont | GCForeground, &values);
    // A new pixmap's contents are undefined, so it is filled with white before the foreground
    // changes to black.
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    XDrawString(display, pixmap, gc, 2, 2 + fontInfo->ascent, text.c_str(),
                static_cast<int>(text.size()));
    const Pixels pixels(display, pixmap, width, height);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    XFreeFont(display, fontInfo);
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Ink is tested as 0, which relies on the screen's black pixel being 0 in its low 24
            // bits.
            row += pixels.at(x, y) == 0 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return crop(rows);
}

}  // namespace mavo::testing
