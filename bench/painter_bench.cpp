// Full chart paints (the 1000 rows, the overlay, then XSync, as a user waits for them) on a local
// display and through a proxy that delays each direction like a network: the pipelined painter
// beside the one-colour-at-a-time sequence it replaced, in one run, with the ratio of their medians.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dialog.h"
#include "chart/chart_plan.h"
#include "chart/painter.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "support/delay_proxy.h"
#include "support/x_server.h"

namespace mavo {
namespace {

using testing::DelayProxy;
using testing::XServer;

// The painter as it was before pipelining: XAllocColor waits for each reply before the next
// request goes out, one round trip per colour. Kept here only to measure against.
void useColourWaiting(unsigned short red, unsigned short green, unsigned short blue) {
    XColor colour{};
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
    colour.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(canvasDisplay, DefaultColormap(canvasDisplay, 0), &colour) == 0) {
        std::fprintf(stderr, "colour allocation failed\n");
        std::exit(1);
    }
    XSetForeground(canvasDisplay, canvasGC, colour.pixel);
}

void drawLine(const PlanLine& line) {
    XDrawLine(canvasDisplay, canvasWindow, canvasGC, line.x1, line.y1, line.x2, line.y2);
}

void drawRectangle(const PlanRectangle& r) {
    XDrawRectangle(canvasDisplay, canvasWindow, canvasGC, r.x, r.y, r.width, r.height);
}

// The overlay with each colour allocated when it is needed, waiting for its reply.
class WaitingOverlay final : public OverlayTarget {
public:
    void useColour(OverlayColour overlay) override {
        const PlanColour colour = planColour(overlay);
        useColourWaiting(colour.red, colour.green, colour.blue);
    }
    void drawLine(const PlanLine& line) override { mavo::drawLine(line); }
    void drawRectangle(const PlanRectangle& rectangle) override { mavo::drawRectangle(rectangle); }
};

void paintOneColourAtATime() {
    for (int row = 0; row < kRetardationSteps; ++row) {
        const Rgb& rgb = displayRows[row];
        useColourWaiting(colourChannel(rgb.r), colourChannel(rgb.g), colourChannel(rgb.b));
        drawLine(rowLine(row, 0, kBandWidth));
    }
    WaitingOverlay overlay;
    drawOverlayPlan(overlay);
}

void paintPipelined() {
    drawColorRows(0, kRetardationSteps - 1, 0, kBandWidth);
    drawChartOverlay();
}

// One way of reaching the server, with its own connection, canvas pixmap and graphics context.
struct Route {
    std::string name;
    int delayMilliseconds = 0;          // one way, through the proxy
    std::unique_ptr<DelayProxy> proxy;  // none: the local socket
    Display* display = nullptr;
    Pixmap pixmap = 0;
    GC gc = nullptr;
};

struct Painter {
    const char* name;
    void (*paint)();
    bool waitsPerColour;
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

void fullPaint(benchmark::State& state, Route* route, void (*paint)()) {
    canvasDisplay = route->display;
    canvasWindow = route->pixmap;
    canvasGC = route->gc;
    for (auto _ : state) {
        paint();
        XSync(canvasDisplay, False);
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

std::string benchmarkName(const Route& route, const Painter& painter) {
    return "fullPaint/" + route.name + "/" + painter.name;
}

}  // namespace
}  // namespace mavo

int main(int argc, char** argv) {
    using namespace mavo;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    // The chart of the default illuminant, as the first OK paints it.
    weightColorMatching(10, 1);
    sumTristimulusRows();
    convertAndNormalize();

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
        // One paint before any is timed, so that the first timed one finds the server warm.
        canvasDisplay = route.display;
        canvasWindow = route.pixmap;
        canvasGC = route.gc;
        paintPipelined();
        XSync(route.display, False);
    }

    const Painter pipelined{"pipelined", paintPipelined, false};
    const Painter waiting{"one_at_a_time", paintOneColourAtATime, true};
    for (Route& route : routes) {
        for (const Painter& painter : {pipelined, waiting}) {
            benchmark::RegisterBenchmark(benchmarkName(route, painter).c_str(), fullPaint, &route,
                                         painter.paint)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(repetitions(route, painter))
                ->ReportAggregatesOnly(true);
        }
    }

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nFull paint, median (ms)\n%-12s %12s %15s %9s\n", "route", "pipelined",
                "one_at_a_time", "ratio");
    for (const Route& route : routes) {
        const auto fast = reporter.medians.find(benchmarkName(route, pipelined));
        const auto slow = reporter.medians.find(benchmarkName(route, waiting));
        const bool haveFast = fast != reporter.medians.end();
        const bool haveSlow = slow != reporter.medians.end();
        if (haveFast && haveSlow) {
            std::printf("%-12s %12.2f %15.2f %8.1fx\n", route.name.c_str(), fast->second,
                        slow->second, slow->second / fast->second);
        } else if (haveFast) {  // the other was filtered out
            std::printf("%-12s %12.2f %15s %9s\n", route.name.c_str(), fast->second, "-", "-");
        } else if (haveSlow) {
            std::printf("%-12s %12s %15.2f %9s\n", route.name.c_str(), "-", slow->second, "-");
        }
    }

    for (Route& route : routes) {
        XFreeGC(route.display, route.gc);
        XFreePixmap(route.display, route.pixmap);
        XCloseDisplay(route.display);
    }
    benchmark::Shutdown();
    return 0;
}
