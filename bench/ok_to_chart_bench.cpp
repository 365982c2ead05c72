// From the OK button's release to the whole chart on the screen, over a remote display of 2 ms each
// way: the real mavo binary against the floor, a client that draws the same lines with pixels it
// knows already, in interleaved rounds, with the proxy's log of every request and reply.
//
// Both programs reach a private Xvfb through a DelayProxy; the benchmark itself talks to the Xvfb on
// its Unix socket, where it clicks through XTest and reads the screen. A click is the button pressed,
// everything settled, then the release: the clock starts as the release is sent. The chart is on the
// screen when the pixels of the last thing a paint draws (the last notice cell) read back from the
// root window as in the reference chart, and the whole canvas then reads back equal to it; before
// each click the canvas's place on the screen (or, where the canvas is shown already, the band that
// every paint covers) is filled with magenta, so that nothing of an earlier chart counts. The proxy's log gives the other end: when the last request of the program's reached
// the server.
//
// Two cases: the first OK of a freshly started mavo, which pops the chart dialog up (the floor maps
// its canvas window, then draws), and a later OK with the dialog shown.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "chart/chart_plan.h"
#include "chart/notice_image.h"
#include "e2e/mavo_process.h"
#include "floor_painter.h"
#include "mavo/chart_state.h"
#include "support/delay_proxy.h"
#include "support/windows.h"
#include "support/x_server.h"

namespace mavo {
namespace {

using Clock = std::chrono::steady_clock;
using testing::DelayProxy;
using testing::XMessage;

constexpr auto kOneWayDelay = std::chrono::milliseconds(2);
constexpr int kDefaultRounds = 15;
constexpr uint32_t kMagenta = 0xff00ff;
// Wide and tall enough for the chart dialog centred over the setup window; the floor's button sits
// in the bottom right corner, clear of both.
constexpr const char* kScreen = "1800x1250x24";
constexpr int kFloorButtonX = 1700;
constexpr int kFloorButtonY = 1200;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void computeChart() {
    weightColorMatching(illuminantCode, observerCode);
    sumTristimulusRows();
    convertAndNormalize();
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// ---- The floor client, a process of its own (this program started with --floor-client).

// Pixels asked on the local socket (1002 awaited replies would take 4 s through the proxy), then
// a canvas window at the chart's place, unmapped, and a button. Each release on the button maps the
// canvas (nothing if it is mapped already) and paints; Expose is not selected, nothing repaints.
int runFloorClient(char** argv) {
    const char* localName = argv[2];
    const char* remoteName = argv[3];
    const int x = std::atoi(argv[4]);
    const int y = std::atoi(argv[5]);
    const unsigned long background = std::strtoul(argv[6], nullptr, 0);
    computeChart();
    Display* local = XOpenDisplay(localName);
    Display* display = XOpenDisplay(remoteName);
    if (local == nullptr || display == nullptr) {
        std::fprintf(stderr, "floor client: cannot open the displays\n");
        return 1;
    }
    const FloorPixels pixels = askFloorPixels(local);
    XCloseDisplay(local);

    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = background;
    const Window canvas = XCreateWindow(display, root, x, y, kCanvasWidth, kCanvasHeight, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XStoreName(display, canvas, "floor_canvas");
    const Window button = XCreateSimpleWindow(display, root, kFloorButtonX, kFloorButtonY, 60, 30, 0,
                                              BlackPixel(display, 0), WhitePixel(display, 0));
    XStoreName(display, button, "floor_button");
    XSelectInput(display, button, ButtonPressMask | ButtonReleaseMask);
    XMapWindow(display, button);
    const GC gc = XCreateGC(display, canvas, 0, nullptr);
    XSync(display, False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ButtonRelease) {
            XMapWindow(display, canvas);
            paintFloor(display, canvas, gc, pixels);
            XFlush(display);
        }
    }
}

// ---- The screen, read on the local socket.

struct Area {
    int x, y, width, height;
};

std::vector<uint32_t> readScreen(Display* display, const Area& area) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width, area.height,
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    pixels.reserve(static_cast<size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff));
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Where a canvas stands on the screen: all of it, the band that the rows cover (all a paint
// covers, where the canvas is shown already), and the last notice cell, drawn last.
struct Place {
    Area canvas;
    Area band;
    Area last;
};

// What the chart looks like on the screen, and where: at the first OK where the dialog pops up,
// at the next where the dialog has been moved aside, clear of the setup window's OK button.
struct Target {
    std::vector<uint32_t> chart;
    std::vector<uint32_t> lastPixels;
    Place places[2];
};

Area lastNoticeCell(const Area& canvas) {
    PlanRectangle cell{};
    for (int row = 0; row < kNoticeRows; ++row) {
        for (int column = 0; column < kNoticeColumns; ++column) {
            if (noticeImage[row][column] != 0) {
                cell = noticeCell(row, column);
            }
        }
    }
    return {canvas.x + cell.x, canvas.y + cell.y, cell.width + 1, cell.height + 1};
}

Place placeOf(const testing::Rect& canvas) {
    const Area all{canvas.x, canvas.y, kCanvasWidth, kCanvasHeight};
    return {all, {canvas.x + kBandLeft, canvas.y + kRowTop, kBandWidth, kRetardationSteps}, lastNoticeCell(all)};
}

void fillMagenta(Display* display, const Area& area) {
    const Window root = DefaultRootWindow(display);
    XGCValues values{};
    values.foreground = kMagenta;
    values.subwindow_mode = IncludeInferiors;  // over whatever window is there
    const GC gc = XCreateGC(display, root, GCForeground | GCSubwindowMode, &values);
    XFillRectangle(display, root, gc, area.x, area.y, area.width, area.height);
    XFreeGC(display, gc);
    XSync(display, False);
}

// ---- Clicks and the proxy's log.

// Waits until nothing has passed the proxy for `quiet` (and at least two delays, so that nothing
// is still on its way).
void waitForQuiet(const DelayProxy& proxy, Clock::duration quiet) {
    const Clock::duration wanted = std::max(quiet, Clock::duration(2 * kOneWayDelay));
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() - proxy.lastTraffic() < wanted && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

struct Timing {
    double onScreen = -1;       // ms from the release to the chart on the screen
    double lastAtServer = -1;   // ms from the release to the last request's arrival at the server
    double releaseAtClient = -1;
    Clock::time_point start;
    std::vector<XMessage> log;
};

// Fills the place's canvas (or only its band) with magenta, then clicks at (x, y) and waits
// for the chart there.
Timing timedClick(Display* local, DelayProxy& proxy, int x, int y, const Target& target, const Place& place,
                  bool bandOnly) {
    fillMagenta(local, bandOnly ? place.band : place.canvas);
    waitForQuiet(proxy, std::chrono::milliseconds(50));
    // The pointer moved onto the button and pressed, and both delivered to the program, well before
    // the release, as a hand does it: Xvfb handles XTest's events as it next serves a request, so
    // it is nudged until the press has passed the proxy.
    proxy.startLog();
    XTestFakeMotionEvent(local, -1, x, y, CurrentTime);
    XSync(local, False);
    waitForQuiet(proxy, std::chrono::milliseconds(30));
    XTestFakeButtonEvent(local, 1, True, CurrentTime);
    const Clock::time_point giveUpPress = Clock::now() + std::chrono::seconds(10);
    auto pressSeen = [&] {
        for (const XMessage& message : proxy.log()) {
            if (message.name == "ButtonPress") {
                return true;
            }
        }
        return false;
    };
    while (!pressSeen() && Clock::now() < giveUpPress) {
        XSync(local, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    waitForQuiet(proxy, std::chrono::milliseconds(50));  // the button armed and drawn

    Timing timing;
    proxy.startLog();
    timing.start = Clock::now();
    XTestFakeButtonEvent(local, 1, False, CurrentTime);
    XSync(local, False);
    const Clock::time_point giveUp = timing.start + std::chrono::seconds(10);
    while (Clock::now() < giveUp) {
        if (readScreen(local, place.last) == target.lastPixels) {
            const Clock::time_point seen = Clock::now();
            if (readScreen(local, place.canvas) == target.chart) {
                timing.onScreen = milliseconds(seen - timing.start);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    waitForQuiet(proxy, std::chrono::milliseconds(200));
    timing.log = proxy.log();
    for (const XMessage& message : timing.log) {
        const double arrival = milliseconds(message.time + kOneWayDelay - timing.start);
        if (message.fromClient) {
            timing.lastAtServer = std::max(timing.lastAtServer, arrival);
        } else if (message.name == "ButtonRelease" && timing.releaseAtClient < 0) {
            timing.releaseAtClient = arrival;
        }
    }
    return timing;
}

// ---- The log's summary.

// A reply the client waited for: it sent nothing between its request and the reply's arrival.
struct Awaited {
    std::string name;
    double requested;  // ms after the release, as the request left the client
    double answered;   // ms after the release, as the reply reached the client
};

std::vector<Awaited> awaitedReplies(const Timing& timing) {
    std::vector<Awaited> awaited;
    const std::vector<XMessage>& log = timing.log;
    for (size_t i = 0; i < log.size(); ++i) {
        const XMessage& reply = log[i];
        if (reply.fromClient || reply.kind != XMessage::Kind::reply) {
            continue;
        }
        // The request it answers, and the client's messages after that request.
        size_t request = i;
        while (request > 0 && !(log[request - 1].fromClient && log[request - 1].sequence == reply.sequence &&
                                log[request - 1].kind == XMessage::Kind::request)) {
            --request;
        }
        if (request == 0) {
            continue;  // asked before the log started
        }
        --request;
        const Clock::time_point delivered = reply.time + kOneWayDelay;
        bool sentMeanwhile = false;
        for (size_t j = request + 1; j < log.size() && log[j].time < delivered; ++j) {
            sentMeanwhile = sentMeanwhile || (log[j].fromClient && log[j].time > log[request].time);
        }
        if (!sentMeanwhile) {
            awaited.push_back({reply.name, milliseconds(log[request].time - timing.start),
                               milliseconds(delivered - timing.start)});
        }
    }
    return awaited;
}

// The log as bursts: each direction's messages read within 0.2 ms of the one before, with how many
// of each name.
void printTimeline(const Timing& timing) {
    const std::vector<XMessage>& log = timing.log;
    for (size_t i = 0; i < log.size();) {
        size_t j = i;
        size_t bytes = 0;
        std::vector<std::pair<std::string, int>> names;  // in order of first appearance
        while (j < log.size() && log[j].fromClient == log[i].fromClient &&
               (j == i || log[j].time - log[j - 1].time < std::chrono::microseconds(200))) {
            bytes += log[j].bytes;
            const std::string name = log[j].kind == XMessage::Kind::reply ? log[j].name + " reply" : log[j].name;
            auto found = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
            if (found == names.end()) {
                names.emplace_back(name, 1);
            } else {
                ++found->second;
            }
            ++j;
        }
        std::printf("    %8.3f ms  %s %6zu B:", milliseconds(log[i].time - timing.start),
                    log[i].fromClient ? "client->server" : "server->client", bytes);
        for (const auto& [name, count] : names) {
            std::printf(" %s", name.c_str());
            if (count > 1) {
                std::printf(" x%d", count);
            }
        }
        std::printf("\n");
        i = j;
    }
}

void printCounts(const Timing& timing) {
    std::map<std::string, std::pair<int, size_t>> requests;
    size_t up = 0, down = 0;
    for (const XMessage& message : timing.log) {
        (message.fromClient ? up : down) += message.bytes;
        if (message.fromClient) {
            auto& entry = requests[message.name];
            ++entry.first;
            entry.second += message.bytes;
        }
    }
    std::printf("    %zu bytes to the server, %zu to the client; requests:", up, down);
    for (const auto& [name, entry] : requests) {
        std::printf(" %s %d (%zu B);", name.c_str(), entry.first, entry.second);
    }
    std::printf("\n");
    const std::vector<Awaited> awaited = awaitedReplies(timing);
    std::printf("    %zu replies awaited:", awaited.size());
    for (const Awaited& a : awaited) {
        std::printf(" %s (asked %.2f, answered %.2f ms);", a.name.c_str(), a.requested, a.answered);
    }
    std::printf("\n    the release reached the client at %.2f ms, its last request the server at %.2f ms, "
                "the chart was on the screen at %.2f ms\n",
                timing.releaseAtClient, timing.lastAtServer, timing.onScreen);
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

enum Case { kFirstOk, kNextOk, kCaseCount };
const char* const kCaseNames[] = {"first OK (dialog popped up)", "next OK (dialog shown)"};

// A program under test: a mavo binary, or (no binary) the floor client.
struct Program {
    std::string name;
    std::string binary;
};

// Per program, per case, one timing a round.
using Results = std::vector<std::array<std::vector<Timing>, kCaseCount>>;

std::vector<double> series(const std::vector<Timing>& timings, double Timing::*field) {
    std::vector<double> values;
    for (const Timing& timing : timings) {
        values.push_back(timing.*field);
    }
    return values;
}

// Each program's median and, for all but the floor (the last), the ratio of the medians and the
// median of the rounds' own ratios.
void printResults(const std::vector<Program>& programs, const Results& results) {
    const size_t floor = programs.size() - 1;
    std::printf("\nMedians (ms) over %zu interleaved rounds, 2 ms each way; for each mavo the ratio of the\n"
                "medians to the floor's, and the median of each round's ratio\n",
                results[floor][kFirstOk].size());
    std::printf("%-28s %-27s", "case", "until");
    for (const Program& program : programs) {
        std::printf(" %24s", program.name.c_str());
    }
    std::printf("\n");
    for (int c = 0; c < kCaseCount; ++c) {
        for (auto [label, field] : {std::pair{"the chart on the screen", &Timing::onScreen},
                                    std::pair{"the last request at server", &Timing::lastAtServer}}) {
            std::printf("%-28s %-27s", kCaseNames[c], label);
            const std::vector<double> floorTimes = series(results[floor][c], field);
            for (size_t p = 0; p < programs.size(); ++p) {
                const std::vector<double> times = series(results[p][c], field);
                if (p == floor) {
                    std::printf(" %24.2f", median(times));
                    continue;
                }
                std::vector<double> ratios;
                for (size_t r = 0; r < std::min(times.size(), floorTimes.size()); ++r) {
                    ratios.push_back(times[r] / floorTimes[r]);
                }
                std::printf(" %8.2f (%5.2fx, %5.2fx)", median(times), median(times) / median(floorTimes),
                            median(ratios));
            }
            std::printf("\n");
        }
    }
}

// The round whose time on the screen is the median of its series, or (at 1) the slowest.
const Timing& roundAt(const std::vector<Timing>& timings, double quantile) {
    std::vector<size_t> order(timings.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return timings[a].onScreen < timings[b].onScreen; });
    return timings[order[std::min(order.size() - 1, static_cast<size_t>(quantile * order.size()))]];
}

void printLogs(const std::vector<Program>& programs, const Results& results, bool timelines) {
    for (int c = 0; c < kCaseCount; ++c) {
        for (size_t p = 0; p < programs.size(); ++p) {
            for (auto [which, quantile] : {std::pair{"median", 0.5}, std::pair{"longest", 1.0}}) {
                if (!timelines && quantile == 1.0) {
                    continue;
                }
                const Timing& timing = roundAt(results[p][c], quantile);
                std::printf("\n%s, %s: the round of %s time on the screen (times as the proxy read each "
                            "message; it reaches the other side 2 ms later)\n",
                            programs[p].name.c_str(), kCaseNames[c], which);
                printCounts(timing);
                if (timelines) {
                    printTimeline(timing);
                }
            }
        }
    }
}

}  // namespace
}  // namespace mavo

int main(int argc, char** argv) {
    using namespace mavo;
    if (argc == 7 && std::strcmp(argv[1], "--floor-client") == 0) {
        return runFloorClient(argv);
    }
    int rounds = kDefaultRounds;
    bool timelines = false;
    std::vector<Program> programs = {{"mavo", MAVO_BINARY}};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--timeline") == 0) {
            timelines = true;
        } else if (std::strcmp(argv[i], "--also") == 0 && i + 2 < argc) {
            programs.push_back({argv[i + 1], argv[i + 2]});
            i += 2;
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--timeline] [--also NAME MAVO_BINARY]...\n", argv[0]);
            return 2;
        }
    }
    programs.push_back({"floor", ""});
    XSetErrorHandler(ignoreErrors);  // windows of a killed mavo vanish while they are looked at

    testing::XServer server(testing::XServerOptions{kScreen, false});
    DelayProxy proxy(server.unixSocketPath(), kOneWayDelay);
    Display* local = server.display();
    const std::vector<std::string> overProxy = {"DISPLAY=" + proxy.displayName()};
    auto startMavo = [&](const std::string& binary) {
        testing::Launch launch;
        launch.binary = binary;
        launch.environment = overProxy;
        launch.startSeconds = 60;
        auto mavo = std::make_unique<testing::MavoProcess>(server, launch);
        if (mavo->setupShell() == 0) {
            std::fprintf(stderr, "mavo did not show its setup window\n");
            std::exit(1);
        }
        return mavo;
    };

    // A mavo shows the reference: the chart of the default illuminant, where its canvas stands.
    Target target;
    int okX = 0, okY = 0;
    unsigned long background = 0;
    {
        auto mavo = startMavo(MAVO_BINARY);
        const testing::Rect ok = testing::rootGeometry(local, mavo->setupChild(testing::kSetupOk));
        okX = ok.x + ok.width / 2;
        okY = ok.y + ok.height / 2;
        if (mavo->pressOk() == 0) {
            std::fprintf(stderr, "the chart dialog did not appear\n");
            return 1;
        }
        testing::waitUntilSettled(local, mavo->canvas(), 10);
        const Place& first = target.places[kFirstOk] = placeOf(testing::rootGeometry(local, mavo->canvas()));
        target.chart = readScreen(local, first.canvas);
        target.lastPixels = readScreen(local, first.last);
        background = target.chart[5 * kCanvasWidth + 5];
        mavo->moveChartAside();
        const Place& next = target.places[kNextOk] = placeOf(testing::rootGeometry(local, mavo->canvas()));
        if (readScreen(local, next.canvas) != target.chart) {
            std::fprintf(stderr, "the chart moved aside does not show as before\n");
            return 1;
        }
    }
    waitForQuiet(proxy, std::chrono::milliseconds(200));

    const std::string self = "/proc/self/exe";
    char path[4096] = {};
    if (readlink(self.c_str(), path, sizeof path - 1) <= 0) {
        return 1;
    }
    testing::ChildProcess floorClient({path, "--floor-client", server.displayName(), proxy.displayName(),
                                       std::to_string(target.places[kFirstOk].canvas.x),
                                       std::to_string(target.places[kFirstOk].canvas.y),
                                       std::to_string(background)});
    if (testing::waitForNamedWindow(local, "floor_button", 60) == 0) {
        std::fprintf(stderr, "the floor client did not start: %s\n", floorClient.standardError().c_str());
        return 1;
    }
    Window floorCanvas = 0;

    Results results(programs.size());
    auto mavoRound = [&](size_t p) {
        auto mavo = startMavo(programs[p].binary);
        testing::waitUntilSettled(local, mavo->setupShell(), 10);
        results[p][kFirstOk].push_back(timedClick(local, proxy, okX, okY, target, target.places[kFirstOk], false));
        const Window shell = testing::waitForNamedWindow(local, "mavo_popup", 10);
        const Place& next = target.places[kNextOk];
        const testing::Rect popped = testing::rootGeometry(local, shell);  // where the canvas is at first
        const Area& first = target.places[kFirstOk].canvas;
        testing::moveTopLevel(local, shell, next.canvas.x + popped.x - first.x, next.canvas.y + popped.y - first.y);
        results[p][kNextOk].push_back(timedClick(local, proxy, okX, okY, target, next, true));
        mavo.reset();  // killed; the server destroys its windows as the connection closes
        waitForQuiet(proxy, std::chrono::milliseconds(100));
    };
    auto floorRound = [&](size_t p) {
        if (floorCanvas != 0) {  // hidden and back where the first OK shows it
            XUnmapWindow(local, floorCanvas);
            testing::moveTopLevel(local, floorCanvas, target.places[kFirstOk].canvas.x,
                                  target.places[kFirstOk].canvas.y);
        }
        const int x = kFloorButtonX + 30;
        const int y = kFloorButtonY + 15;
        results[p][kFirstOk].push_back(timedClick(local, proxy, x, y, target, target.places[kFirstOk], false));
        if (floorCanvas == 0) {
            floorCanvas = testing::waitForNamedWindow(local, "floor_canvas", 10);
        }
        const Place& next = target.places[kNextOk];
        testing::moveTopLevel(local, floorCanvas, next.canvas.x, next.canvas.y);
        results[p][kNextOk].push_back(timedClick(local, proxy, x, y, target, next, true));
    };
    // Each round runs every program once, starting one further along the list each time.
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t p = (round + k) % programs.size();
            if (programs[p].binary.empty()) {
                floorRound(p);
            } else {
                mavoRound(p);
            }
        }
        std::fprintf(stderr, "round %d (first / next OK, ms):", round + 1);
        for (size_t p = 0; p < programs.size(); ++p) {
            std::fprintf(stderr, " %s %.2f / %.2f;", programs[p].name.c_str(), results[p][kFirstOk].back().onScreen,
                         results[p][kNextOk].back().onScreen);
        }
        std::fprintf(stderr, "\n");
    }
    for (const auto& cases : results) {
        for (const std::vector<Timing>& timings : cases) {
            for (const Timing& timing : timings) {
                if (timing.onScreen < 0) {
                    std::fprintf(stderr, "a chart never appeared on the screen as the reference shows it\n");
                    return 1;
                }
            }
        }
    }
    printResults(programs, results);
    printLogs(programs, results, timelines);
    return 0;
}
