// The OK action and the expose repaint, inside the running application (no window manager).
// The tests run in order and share one application: the first one presses OK for the first time.
#include <gtest/gtest.h>

#include <Xm/DrawingA.h>
#include <Xm/ToggleB.h>

#include <cstring>

#include "app/selection.h"
#include "app/ok_action.h"
#include "chart/chart_action.h"
#include "chart/chart_dialog.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "support/windows.h"
#include "x11/app_fixture.h"

namespace mavo {
namespace {

using testing::ApplicationEnvironment;

constexpr uint32_t kSentinel = 0x00ff00;

std::array<Rgb, kRetardationSteps> chartOf(int code) {
    weightColorMatching(code, 1);
    sumTristimulusRows();
    convertAndNormalize();
    return displayRows;
}

bool sameRows(const std::array<Rgb, kRetardationSteps>& a, const std::array<Rgb, kRetardationSteps>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(Rgb) * a.size()) == 0;
}

void pressOk() {
    XtCallCallbacks(ApplicationEnvironment::widget("*setupok"), XmNactivateCallback, nullptr);
    ApplicationEnvironment::processEvents(200);
}

// Paints a patch of the canvas green from the test's own connection.
void markCanvas() {
    Display* display = ApplicationEnvironment::server().display();
    GC gc = XCreateGC(display, XtWindow(canvas), 0, nullptr);
    XSetForeground(display, gc, kSentinel);
    XFillRectangle(display, XtWindow(canvas), gc, 90, 100, 20, 20);
    XFreeGC(display, gc);
    XSync(display, False);
}

bool canvasRepainted() {
    XSync(canvasDisplay, False);
    Display* display = ApplicationEnvironment::server().display();
    return testing::Pixels(display, XtWindow(canvas), 120, 120).at(100, 110) != kSentinel;
}

void sendExpose(Window window, int count) {
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.window = window;
    event.xexpose.width = 10;
    event.xexpose.height = 10;
    event.xexpose.count = count;
    Display* display = ApplicationEnvironment::server().display();
    XSendEvent(display, window, False, ExposureMask, &event);
    XSync(display, False);
}

XEvent exposeEvent(int count) {
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.window = canvasWindow;
    event.xexpose.count = count;
    return event;
}

TEST(ChartAction, ExposeBeforeAnyOkDrawsNothing) {
    XEvent event = exposeEvent(0);
    XmDrawingAreaCallbackStruct data{XmCR_EXPOSE, &event, 0};
    canvasExposeCallback(canvas, nullptr, &data);
    EXPECT_EQ(chartDrawn, 0);
    EXPECT_EQ(canvasGC, nullptr);
    EXPECT_FALSE(XtIsManaged(chartForm));
}

TEST(ChartAction, FirstOkShowsTheDialogWithTheD68Chart) {
    pressOk();
    EXPECT_TRUE(XtIsManaged(chartForm));
    EXPECT_EQ(chartDrawn, 1);
    ASSERT_NE(canvasGC, nullptr);
    EXPECT_EQ(canvasWindow, XtWindow(canvas));
    EXPECT_EQ(canvasDisplay, XtDisplay(canvas));
    const auto shown = displayRows;
    EXPECT_TRUE(sameRows(shown, chartOf(10)));
    EXPECT_TRUE(XtIsManaged(XtParent(ApplicationEnvironment::widget("*labelC1"))));
}

TEST(ChartAction, LaterOkRecomputesWithTheSameContext) {
    const GC firstGC = canvasGC;
    const Window firstWindow = canvasWindow;
    XmToggleButtonSetState(ApplicationEnvironment::widget("*srcraw.d65"), True, True);
    pressOk();
    const auto shown = displayRows;
    EXPECT_TRUE(sameRows(shown, chartOf(1)));
    EXPECT_EQ(canvasGC, firstGC);
    EXPECT_EQ(canvasWindow, firstWindow);

    XtCallCallbacks(XtNameToWidget(chartForm, "canvasdismis"), XmNactivateCallback, nullptr);
    ApplicationEnvironment::processEvents(200);
    EXPECT_FALSE(XtIsManaged(chartForm)) << "Dismiss unmanages the form";
    XmToggleButtonSetState(ApplicationEnvironment::widget("*srcraw.a"), True, True);
    pressOk();
    EXPECT_TRUE(XtIsManaged(chartForm));
    EXPECT_EQ(canvasGC, firstGC);
    EXPECT_EQ(canvasWindow, firstWindow);
    const auto again = displayRows;
    EXPECT_TRUE(sameRows(again, chartOf(3)));
}

TEST(ChartAction, ExposeGating) {
    ASSERT_EQ(chartDrawn, 1);
    ApplicationEnvironment::processEvents(100);
    struct Case {
        const char* what;
        bool nullData;
        int reason;
        int count;
        bool repaints;
    };
    const Case cases[] = {
        {"last expose of a series", false, XmCR_EXPOSE, 0, true},
        {"more exposes follow", false, XmCR_EXPOSE, 2, false},
        {"no call data", true, XmCR_EXPOSE, 0, false},
        {"another reason", false, XmCR_ACTIVATE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        markCanvas();
        XEvent event = exposeEvent(c.count);
        XmDrawingAreaCallbackStruct data{c.reason, &event, canvasWindow};
        canvasExposeCallback(canvas, nullptr, c.nullData ? nullptr : &data);
        EXPECT_EQ(canvasRepainted(), c.repaints);
    }
}

TEST(ChartAction, WaitingExposeOfTheCanvasDefersTheRepaintButOtherEventsDoNot) {
    ApplicationEnvironment::processEvents(100);
    XEvent event = exposeEvent(0);
    XmDrawingAreaCallbackStruct data{XmCR_EXPOSE, &event, canvasWindow};

    // An event for another window is waiting: the repaint still happens.
    markCanvas();
    sendExpose(XtWindow(ApplicationEnvironment::widget("*labelC1")), 0);
    canvasExposeCallback(canvas, nullptr, &data);
    EXPECT_TRUE(canvasRepainted());
    ApplicationEnvironment::processEvents(100);

    // Another Expose of the canvas is waiting: that one repaints, this one does not.
    markCanvas();
    sendExpose(canvasWindow, 0);
    canvasExposeCallback(canvas, nullptr, &data);
    EXPECT_FALSE(canvasRepainted());
    ApplicationEnvironment::processEvents(200);
    EXPECT_TRUE(canvasRepainted()) << "the waiting expose repainted when it was handled";
}

}  // namespace
}  // namespace mavo
