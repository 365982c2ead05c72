// Full chart paints (the 1000 rows, the overlay, then XSync, as a user waits for them) on a local
// display and through a proxy that delays each direction like a network, in one run: the program's
// painter beside the painters it replaced and beside the floor, a client that knows its pixels
// already and only draws. The summary gives the median of each and its ratio to the floor.
#include <benchmark/benchmark.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xproto.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_plan.h"
#include "floor_painter.h"
#include "mavo/painter.h"
#include "chart/true_colour_pixel.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "mavo/chart_state.h"
#include "support/allocating_painter.h"
#include "support/delay_proxy.h"
#include "support/x_server.h"

namespace mavo {
namespace {

using testing::DelayProxy;
using testing::XServer;

void drawLine(const PlanLine& line) {
    XDrawLine(canvasDisplay, canvasWindow, canvasGC, line.x1, line.y1, line.x2, line.y2);
}

void drawRectangle(const PlanRectangle& r) {
    XDrawRectangle(canvasDisplay, canvasWindow, canvasGC, r.x, r.y, r.width, r.height);
}

// The painter before it computed pixels: every row colour requested through XCB before the first
// reply is read, then, once the rows are drawn, black and white the same way. Two round trips a
// paint; kept here only to measure against.
namespace pipelined {

xcb_alloc_color_cookie_t request(const PlanColour& colour) {
    return xcb_alloc_color(XGetXCBConnection(canvasDisplay), DefaultColormap(canvasDisplay, 0),
                           colour.red, colour.green, colour.blue);
}

void use(xcb_alloc_color_cookie_t cookie) {
    xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(XGetXCBConnection(canvasDisplay), cookie, nullptr);
    if (reply == nullptr) {
        std::fprintf(stderr, "colour allocation failed\n");
        std::exit(1);
    }
    XSetForeground(canvasDisplay, canvasGC, reply->pixel);
    std::free(reply);
}

class Overlay final : public OverlayTarget {
public:
    Overlay() : cookies_{request(planColour(OverlayColour::black)), request(planColour(OverlayColour::white))} {}
    void useColour(OverlayColour colour) override { use(cookies_[static_cast<int>(colour)]); }
    void drawLine(const PlanLine& line) override { mavo::drawLine(line); }
    void drawRectangle(const PlanRectangle& rectangle) override { mavo::drawRectangle(rectangle); }

private:
    std::array<xcb_alloc_color_cookie_t, kOverlayColourCount> cookies_;
};

void paint() {
    static std::array<xcb_alloc_color_cookie_t, kRetardationSteps> cookies;
    for (int row = 0; row < kRetardationSteps; ++row) {
        cookies[row] = request(planColour(displayRows[row]));
    }
    for (int row = 0; row < kRetardationSteps; ++row) {
        use(cookies[row]);
        drawLine(rowLine(row, 0, kBandWidth));
    }
    Overlay overlay;
    drawOverlayPlan(overlay);
}

}  // namespace pipelined

// The floor (floor_painter.h), with the pixels asked on the route being timed.
namespace floorPainter {

const FloorPixels* current = nullptr;

void paint() { paintFloor(canvasDisplay, canvasWindow, canvasGC, *current); }

}  // namespace floorPainter

void paintMavo() {
    drawColorRows(0, kRetardationSteps - 1, 0, kBandWidth);
    drawChartOverlay();
}

// The chart of the default illuminant, as the first OK computes it.
void computeChart() {
    weightColorMatching(10, 1);
    sumTristimulusRows();
    convertAndNormalize();
}

// One way of reaching the server, with its own connection, canvas pixmap and graphics context.
struct Route {
    std::string name;
    int delayMilliseconds = 0;          // one way, through the proxy
    std::unique_ptr<DelayProxy> proxy;  // none: the local socket
    Display* display = nullptr;
    FloorPixels floorPixels{};
    Pixmap pixmap = 0;
    GC gc = nullptr;
};

struct Painter {
    const char* name;
    void (*paint)();
    bool waitsPerColour;
};

// What a timed run does: one paint, or the OK action's whole work (the chart computed, then
// painted).
struct TimedRun {
    Route* route;
    void (*paint)();
    bool computes;
};

// Each repetition is one paint. The one-at-a-time sequence takes seconds a paint through the
// proxy (1002 round trips: 4 s at 2 ms one way, 20 s at 10 ms), so it gets fewer.
int repetitions(const Route& route, const Painter& painter) {
    if (!route.proxy) {
        return 41;
    }
    if (!painter.waitsPerColour) {
        return 21;
    }
    return route.delayMilliseconds >= 10 ? 3 : 5;
}

void timedPaint(benchmark::State& state, TimedRun run) {
    canvasDisplay = run.route->display;
    canvasWindow = run.route->pixmap;
    canvasGC = run.route->gc;
    floorPainter::current = &run.route->floorPixels;
    for (auto _ : state) {
        if (run.computes) {
            computeChart();
        }
        run.paint();
        XSync(canvasDisplay, False);
    }
}

// The client's own share of a paint on a TrueColor screen: the pixels of the 1000 rows.
void rowPixels(benchmark::State& state, TrueColourVisual visual) {
    const std::optional<TrueColourPixels> pixels = TrueColourPixels::forVisual(visual);
    for (auto _ : state) {
        for (const Rgb& rgb : displayRows) {
            benchmark::DoNotOptimize(pixels->pixel(planColour(rgb)));
        }
    }
}

// Prints Google Benchmark's usual table, and keeps the medians for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;  // milliseconds
};

std::string benchmarkName(const Route& route, const Painter& painter, bool computes = false) {
    return std::string(computes ? "okToChart/" : "fullPaint/") + route.name + "/" + painter.name;
}

}  // namespace
}  // namespace mavo

int main(int argc, char** argv) {
    using namespace mavo;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    computeChart();

    XServer server;
    std::vector<Route> routes;
    routes.push_back({"local", 0, nullptr});
    for (int milliseconds : {0, 2, 10}) {
        routes.push_back({"delay_" + std::to_string(milliseconds) + "ms", milliseconds,
                          std::make_unique<DelayProxy>(server.unixSocketPath(),
                                                       std::chrono::milliseconds(milliseconds))});
    }
    for (Route& route : routes) {
        const std::string name = route.proxy ? route.proxy->displayName() : server.displayName();
        route.display = XOpenDisplay(name.c_str());
        if (route.display == nullptr) {
            std::fprintf(stderr, "cannot open %s\n", name.c_str());
            return 1;
        }
        route.pixmap = XCreatePixmap(route.display, DefaultRootWindow(route.display), kCanvasWidth,
                                     kCanvasHeight, DefaultDepth(route.display, 0));
        route.gc = XCreateGC(route.display, route.pixmap, 0, nullptr);
        route.floorPixels = askFloorPixels(route.display);
        // One paint before any is timed, so that the first timed one finds the server warm.
        canvasDisplay = route.display;
        canvasWindow = route.pixmap;
        canvasGC = route.gc;
        paintMavo();
        XSync(route.display, False);
    }

    const Painter painters[] = {
        {"mavo", paintMavo, false},
        {"pipelined", pipelined::paint, false},
        {"one_at_a_time", testing::paintAllocatingEachColour, true},
        {"floor", floorPainter::paint, false},
    };
    auto registerRun = [](const std::string& name, TimedRun run, int repetitions) {
        benchmark::RegisterBenchmark(name.c_str(), timedPaint, run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
    };
    for (Route& route : routes) {
        for (const Painter& painter : painters) {
            registerRun(benchmarkName(route, painter), {&route, painter.paint, false},
                        repetitions(route, painter));
        }
    }
    // From OK to the chart on the screen, over the 2 ms route, for the painters that wait little.
    Route& twoMilliseconds = routes[2];
    for (const Painter& painter : painters) {
        if (!painter.waitsPerColour) {
            registerRun(benchmarkName(twoMilliseconds, painter, true), {&twoMilliseconds, painter.paint, true},
                        repetitions(twoMilliseconds, painter));
        }
    }

    benchmark::RegisterBenchmark("rowPixels/depth24", rowPixels, TrueColourVisual{0xff0000, 0xff00, 0xff, 8, 24})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("rowPixels/depth16", rowPixels, TrueColourVisual{0xf800, 0x7e0, 0x1f, 8, 16})
        ->Unit(benchmark::kMicrosecond);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto median = [&](const std::string& name) {
        const auto found = reporter.medians.find(name);
        return found == reporter.medians.end() ? -1.0 : found->second;
    };
    auto printRow = [&](const std::string& label, const Route& route, bool computes) {
        const double floorTime = median(benchmarkName(route, painters[3], computes));
        bool any = false;
        for (const Painter& painter : painters) {
            any = any || median(benchmarkName(route, painter, computes)) >= 0;
        }
        if (!any) {  // filtered out
            return;
        }
        std::printf("%-22s", label.c_str());
        for (const Painter& painter : painters) {
            const double time = median(benchmarkName(route, painter, computes));
            if (time < 0) {
                std::printf(" %20s", "-");
            } else if (floorTime > 0) {
                std::printf(" %11.2f (%5.2fx)", time, time / floorTime);
            } else {
                std::printf(" %20.2f", time);
            }
        }
        std::printf("\n");
    };
    std::printf("\nMedian (ms), and the ratio to the floor\n%-22s", "");
    for (const Painter& painter : painters) {
        std::printf(" %20s", painter.name);
    }
    std::printf("\n");
    for (const Route& route : routes) {
        printRow("fullPaint/" + route.name, route, false);
    }
    printRow("okToChart/" + twoMilliseconds.name, twoMilliseconds, true);

    for (Route& route : routes) {
        XFreeGC(route.display, route.gc);
        XFreePixmap(route.display, route.pixmap);
        XCloseDisplay(route.display);
    }
    benchmark::Shutdown();
    return 0;
}
