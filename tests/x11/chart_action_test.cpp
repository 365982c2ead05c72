// The OK action and the expose repaint, inside the running application (no window manager).
// The tests share one application and run in any order: each presses OK itself where it needs a
// chart on the screen, and the one about the start runs in a fresh process of its own.
#include <gtest/gtest.h>

#include <Xm/DrawingA.h>
#include <Xm/ToggleB.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "mavo/selection.h"
#include "mavo/ok_action.h"
#include "mavo/chart_action.h"
#include "mavo/chart_dialog.h"
#include "mavo/chart_state.h"
#include "colorimetry/interference.h"
#include "support/child_process.h"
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

// Set in the fresh process that runs the start of the application alone.
constexpr const char* kFreshProcessVariable = "MAVO_TEST_FRESH_PROCESS";

// Runs the current test alone in a new process of this program, with its own server and
// application; true if the test passed there. Its output is added to a failure message.
void runInFreshProcess() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    testing::ChildProcess fresh({std::filesystem::read_symlink("/proc/self/exe").string(), filter,
                                 "--gtest_repeat=1"},
                                {std::string(kFreshProcessVariable) + "=1"});
    const std::optional<int> status = fresh.waitForExit(120);
    ASSERT_TRUE(status.has_value()) << "the fresh process did not end";
    EXPECT_EQ(*status, 0) << fresh.standardOutput() << fresh.standardError();
}

// What a process shows before its first OK exists only once in it, before any test has pressed
// OK; so this test runs its steps in a process of its own, whatever order or repetition this one
// runs in.
TEST(ChartAction, ExposeDrawsNothingUntilTheFirstOkShowsTheD68Chart) {
    if (std::getenv(kFreshProcessVariable) == nullptr) {
        runInFreshProcess();
        return;
    }
    XEvent event = exposeEvent(0);
    XmDrawingAreaCallbackStruct data{XmCR_EXPOSE, &event, 0};
    canvasExposeCallback(canvas, nullptr, &data);
    EXPECT_EQ(chartDrawn, 0);
    EXPECT_EQ(canvasGC, nullptr);
    EXPECT_FALSE(XtIsManaged(chartForm));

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
    pressOk();
    const GC firstGC = canvasGC;
    ASSERT_NE(firstGC, nullptr);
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
    pressOk();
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
    pressOk();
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
