// Finding a program's windows from outside, clicking them and reading what they show.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mavo::testing {

// The first window (searching the whole tree, so also under a window manager's frames) whose
// WM_NAME is `name`, waiting up to `seconds` for it to appear and be viewable. 0 if none.
Window waitForNamedWindow(Display* display, const std::string& name, double seconds);

// The child windows, bottom of the stacking order first.
std::vector<Window> childWindows(Display* display, Window window);
// Follows widget child indices down from `window`, e.g. {0, 7} is child 7 of child 0. The toolkit
// realises a composite's children last first, so index 0 is the top of the stacking order: the
// indices are those of the widgets in their order of creation.
Window descendant(Display* display, Window window, const std::vector<int>& path);

bool isViewable(Display* display, Window window);
// Waits until the window is viewable (or, with `viewable` false, until it is not).
bool waitForViewable(Display* display, Window window, bool viewable, double seconds);
// Waits until a top-level window that its client has hidden is also released by the window
// manager: unmapped and a child of the root again, outside the frame it had.
bool waitForWithdrawn(Display* display, Window window, double seconds);

// Moves the pointer to the centre of the window and clicks button 1 through XTest.
void click(Display* display, Window window);

// Clicks `button` through XTest at the point (x, y) of the window.
void clickAt(Display* display, Window window, int x, int y, unsigned button = 1);
// Presses button 1 at (x0, y0) of the window, moves the pointer in steps to (x1, y1) and releases
// it there, as a hand drags.
void dragAcross(Display* display, Window window, int x0, int y0, int x1, int y1);
// Presses and releases the key of `keysym` through XTest, to the window that has the focus.
void pressKey(Display* display, unsigned long keysym);

// A window's geometry relative to the root.
struct Rect {
    int x, y, width, height;
};
Rect rootGeometry(Display* display, Window window);
void moveTopLevel(Display* display, Window window, int x, int y);
// Asks the window manager to close a top-level window, as its close button does
// (_NET_CLOSE_WINDOW); the window manager then sends the client WM_DELETE_WINDOW.
void closeThroughWindowManager(Display* display, Window window);

// Pixels of a drawable as 0xRRGGBB (24-bit TrueColor screens).
class Pixels {
public:
    Pixels(Display* display, Drawable drawable, int width, int height);
    uint32_t at(int x, int y) const { return data_[static_cast<size_t>(y) * width_ + x]; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(uint32_t colour) const;

private:
    int width_;
    int height_;
    std::vector<uint32_t> data_;
};
Pixels windowPixels(Display* display, Window window);
// Waits (up to `seconds`) until what the window shows stops changing, so a freshly mapped window
// has been drawn by its program before a test reads it.
void waitUntilSettled(Display* display, Window window, double seconds);

// The pixels of `window` equal to `ink`, cropped to their bounding box, one string per row
// ('#' ink, '.' other), ignoring a margin of `margin` pixels (shadows, highlight) at each side.
std::vector<std::string> inkPattern(Display* display, Window window, uint32_t ink, int margin);
// The same for `text` drawn with XDrawString in the named font: what a label showing that text
// in that font has as ink. Empty if the font does not exist.
std::vector<std::string> textPattern(Display* display, const std::string& text,
                                     const std::string& font);

}  // namespace mavo::testing
