// A long, busy session on the real binary under a window manager: two hundred OK presses through
// all eleven illuminants, the chart covered, uncovered and dismissed (or closed through the window
// manager) between them. It must end showing exactly the last chart asked for, without having
// grown.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <iostream>
#include <string>
#include <vector>

#include "colorimetry/illuminant_choices.h"
#include "e2e/mavo_process.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

#ifdef MAVO_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif


constexpr int kPresses = 200;
constexpr int kDismissEvery = 10;  // presses between two dismissals of the chart dialog
constexpr int kCheckEvery = 25;    // presses between two looks at the canvas
constexpr int kCoverSteps = 12;    // moves of the cover across the canvas per press
constexpr long kAllowedGrowthKilobytes = 10 * 1024;

// An override-redirect window that the test slides over the canvas: every move uncovers part of
// the canvas, which the server reports to mavo as Expose events.
class Cover {
public:
    explicit Cover(Display* display) : display_(display) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x00ff00;
        window_ = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kSize, kSize, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
    }
    ~Cover() { XDestroyWindow(display_, window_); }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    // Slides diagonally across `canvas` (root coordinates), so that each step uncovers an L-shaped
    // region (two rectangles), then leaves.
    void sweep(const Rect& canvas, int pass) {
        const int x0 = canvas.x + (pass * 37) % (canvas.width - kSize);
        XMoveWindow(display_, window_, x0, canvas.y);
        XMapRaised(display_, window_);
        for (int step = 1; step <= kCoverSteps; ++step) {
            XMoveWindow(display_, window_, x0 + (step % 2) * 7, canvas.y + step * 60);
        }
        XUnmapWindow(display_, window_);
        XSync(display_, False);
    }

private:
    static constexpr int kSize = 120;
    Display* display_;
    Window window_ = 0;
};

// Expose events of `window` received so far on the test's connection (which asked for them too).
int takeExposes(Display* display, Window window) {
    int count = 0;
    XEvent event;
    XSync(display, False);
    while (XCheckTypedWindowEvent(display, window, Expose, &event)) {
        ++count;
    }
    return count;
}

TEST(LongSession, TwoHundredChartsThroughEveryIlluminantCoveredAndDismissed) {
    XServer server({"1600x1300x24", true});
    MavoProcess mavo(server);
    Display* display = mavo.display();
    ASSERT_NE(mavo.pressOk(), 0u);
    ASSERT_EQ(waitForChartColumn(display, mavo.canvas(), expectedChartColumn(10), 20), "");
    mavo.moveChartAside();
    const Window canvas = mavo.canvas();
    const long residentAfterFirstOk = mavo.process().residentKilobytes();
    ASSERT_GT(residentAfterFirstOk, 0);

    // The test asks for the canvas's Expose events as well, to count what mavo was sent.
    XSelectInput(display, canvas, ExposureMask);
    Cover cover(display);
    int exposes = 0;
    bool shown = true;
    int lastCode = 10;
    for (int press = 0; press < kPresses; ++press) {
        const IlluminantChoice& illuminant = illuminantChoices[press % kIlluminantChoiceCount];
        // As a user does, press OK once the toggle shows itself set (its yellow indicator), so a
        // loaded machine cannot turn a click still on its way into a chart of the previous choice.
        // A click can be lost on a loaded machine before it reaches mavo; a user clicks again.
        // A program that stopped handling input would not show the toggle set either time.
        click(display, mavo.toggle(illuminant.toggle));
        if (!waitForToggleSet(display, mavo.toggle(illuminant.toggle), 10)) {
            std::cout << "press " << press << ": " << illuminant.toggle
                      << " did not show as set; clicking it again\n";
            click(display, mavo.toggle(illuminant.toggle));
            ASSERT_TRUE(waitForToggleSet(display, mavo.toggle(illuminant.toggle), 10))
                << "press " << press << ": " << illuminant.toggle << " never showed as set";
        }
        if (shown) {
            click(display, mavo.setupChild(kSetupOk));
        } else {
            if (mavo.pressOk() == 0) {
                // Tells a click lost on its way from a program that did not show its chart.
                click(display, mavo.setupChild(kSetupOk));
                FAIL() << "press " << press << ": OK did not show the chart dialog; a second click "
                       << (waitForViewable(display, mavo.chartShell(), true, 20) ? "did"
                                                                                  : "did not either");
            }
            mavo.moveChartAside();
            shown = true;
        }
        lastCode = illuminant.code;
        cover.sweep(rootGeometry(display, canvas), press);
        exposes += takeExposes(display, canvas);

        if (press % kCheckEvery == kCheckEvery - 1) {
            SCOPED_TRACE("press " + std::to_string(press));
            ASSERT_EQ(waitForChartColumn(display, canvas, expectedChartColumn(lastCode), 60), "");
        }
        if (press % kDismissEvery == kDismissEvery - 1 && press != kPresses - 1) {
            // By its Dismiss button, or every other time by the window manager's close button.
            if (press / kDismissEvery % 2 == 0) {
                click(display, mavo.dismissButton());
            } else {
                closeThroughWindowManager(display, mavo.chartShell());
            }
            // As a user would, the next OK comes after the window manager has let the dialog go.
            ASSERT_TRUE(waitForWithdrawn(display, mavo.chartShell(), 30)) << "press " << press;
            shown = false;
        }
        ASSERT_TRUE(mavo.process().running()) << "press " << press << "\n"
                                               << mavo.process().standardError();
    }

    // Only what the last press asked for, wherever the canvas has been covered.
    EXPECT_EQ(waitForChartColumn(display, canvas, expectedChartColumn(lastCode), 60), "");
    exposes += takeExposes(display, canvas);
    EXPECT_GE(exposes, 2000) << "the session was meant to be busy with repaints";
    const long residentAtEnd = mavo.process().residentKilobytes();
    std::cout << "exposes of the canvas: " << exposes << "; resident: " << residentAfterFirstOk
              << " kB after the first OK, " << residentAtEnd << " kB after " << kPresses
              << " presses\n";
    if (kSanitized) {
        std::cout << "resident memory not compared: AddressSanitizer's shadow memory and "
                     "quarantine grow with every allocation, leaks or not\n";
    } else {
        EXPECT_LE(residentAtEnd - residentAfterFirstOk, kAllowedGrowthKilobytes);
    }

    click(display, mavo.setupChild(kSetupExit));
    EXPECT_EQ(mavo.process().waitForExit(30), 0);
    EXPECT_EQ(mavo.process().standardOutput(), "");
    EXPECT_EQ(mavo.process().standardError(), "");
}

}  // namespace
}  // namespace mavo::testing
