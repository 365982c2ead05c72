// The painter over a remote display: the test's Xvfb reached through a proxy that delays each
// direction, as a network would. The pixels must be those of a local paint, and the request
// stream the proxy saw must show what the server gets: on a TrueColor screen no allocation at
// all, only lines in row order in the colours the server would have allocated; on a screen whose
// colours must be allocated, every colour of a paint (rows, then black and white) requested
// before the first line, the requests themselves those of a one-at-a-time painter.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mavo/chart_dialog.h"
#include "chart/notice_image.h"
#include "mavo/painter.h"
#include "mavo/chart_state.h"
#include "support/allocating_painter.h"
#include "support/delay_proxy.h"
#include "support/windows.h"
#include "support/x_server.h"

namespace mavo {
namespace {

using testing::DelayProxy;
using testing::Pixels;
using testing::XServer;

constexpr uint32_t kUntouched = 0x123456;
constexpr int kWidth = 570;
constexpr int kHeight = 1100;
constexpr std::chrono::microseconds kOneWayDelay{2000};

// The requests of the core protocol that a paint makes, as the server receives them.
struct Request {
    enum Kind { kAllocColor, kDraw } kind;
    // kAllocColor
    uint32_t colormap = 0;
    uint16_t red = 0, green = 0, blue = 0;
    // kDraw: one line segment (PolySegment) or rectangle outline (PolyRectangle), with the GC's
    // foreground at that moment, followed through every ChangeGC.
    bool rectangle = false;
    uint32_t drawable = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // for a rectangle: x, y, width, height
    uint32_t foreground = 0;
};

// Xlib sends requests in the client's byte order; the parser below reads little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the request parser reads little-endian");

// Reads requests from a request boundary.
// Requests other than AllocColor, ChangeGC, PolySegment and PolyRectangle are skipped.
std::vector<Request> parseRequests(const std::string& bytes) {
    constexpr int kOpChangeGC = 56, kOpAllocColor = 84, kOpPolySegment = 66, kOpPolyRectangle = 67;
    constexpr uint32_t kForegroundBit = 1u << 2;
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                     static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    auto s16 = [&](size_t at) { return static_cast<int>(static_cast<int16_t>(u16(at))); };
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    };
    std::vector<Request> requests;
    uint32_t foreground = 0;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const int opcode = static_cast<uint8_t>(bytes[at]);
        size_t length = size_t{u16(at + 2)} * 4;
        size_t body = at + 4;
        if (length == 0) {  // BIG-REQUESTS: the length follows
            length = size_t{u32(at + 4)} * 4;
            body = at + 8;
        }
        if (length < 4 || at + length > bytes.size()) {
            ADD_FAILURE() << "request cut off at byte " << at;
            break;
        }
        const size_t end = at + length;
        if (opcode == kOpAllocColor) {
            Request r{Request::kAllocColor};
            r.colormap = u32(body);
            r.red = u16(body + 4);
            r.green = u16(body + 6);
            r.blue = u16(body + 8);
            requests.push_back(r);
        } else if (opcode == kOpChangeGC) {
            const uint32_t mask = u32(body + 4);
            if (mask & kForegroundBit) {
                // Values come in bit order; function and plane-mask may precede the foreground.
                const int before = __builtin_popcount(mask & (kForegroundBit - 1));
                foreground = u32(body + 8 + 4 * before);
            }
        } else if (opcode == kOpPolySegment || opcode == kOpPolyRectangle) {
            for (size_t item = body + 8; item + 8 <= end; item += 8) {
                Request r{Request::kDraw};
                r.rectangle = opcode == kOpPolyRectangle;
                r.drawable = u32(body);
                r.x1 = s16(item);
                r.y1 = s16(item + 2);
                r.x2 = r.rectangle ? u16(item + 4) : s16(item + 4);
                r.y2 = r.rectangle ? u16(item + 6) : s16(item + 6);
                r.foreground = foreground;
                requests.push_back(r);
            }
        }
        at = end;
    }
    EXPECT_EQ(at, bytes.size()) << "the stream ends on a request boundary";
    return requests;
}

class PainterOnARemoteDisplay : public ::testing::Test {
protected:
    // Xvfb's -screen argument.
    virtual std::string screen() const { return "1280x1200x24"; }

    void SetUp() override {
        server = std::make_unique<XServer>(testing::XServerOptions{screen(), false});
        proxy = std::make_unique<DelayProxy>(server->unixSocketPath(), kOneWayDelay);
        remote = XOpenDisplay(proxy->displayName().c_str());
        ASSERT_NE(remote, nullptr) << "cannot open " << proxy->displayName();
        // Distinct neighbouring colours, none of them black or white.
        for (int i = 0; i < kRetardationSteps; ++i) {
            displayRows[i] = {0.1 + 0.8 * i / 999.0, 0.9 - 0.8 * i / 999.0, 0.25 + (i % 7) * 0.1};
        }
    }
    void TearDown() override {
        freeCanvasGC();
        if (remote != nullptr) {
            XCloseDisplay(remote);
        }
        canvasDisplay = nullptr;
        canvasGC = nullptr;
        proxy.reset();
        server.reset();
    }

    // A pixmap of the canvas's size on the server, filled with kUntouched.
    Pixmap newPixmap() {
        Display* local = server->display();
        const Pixmap pixmap =
            XCreatePixmap(local, DefaultRootWindow(local), kWidth, kHeight, DefaultDepth(local, 0));
        GC gc = XCreateGC(local, pixmap, 0, nullptr);
        XSetForeground(local, gc, kUntouched);
        XFillRectangle(local, pixmap, gc, 0, 0, kWidth, kHeight);
        XFreeGC(local, gc);
        XSync(local, False);
        return pixmap;
    }
    // Points the painter's handles at `pixmap` through `display`, with a graphics context of its
    // own; the previous one is freed.
    void paintOn(Display* display, Pixmap pixmap) {
        freeCanvasGC();
        canvasDisplay = display;
        canvasWindow = pixmap;
        canvasGC = XCreateGC(display, pixmap, 0, nullptr);
    }
    static void freeCanvasGC() {
        if (canvasGC != nullptr) {
            XFreeGC(canvasDisplay, canvasGC);
            canvasGC = nullptr;
        }
    }
    static void fullPaint() {
        drawColorRows(0, 999, 0, 400);
        drawChartOverlay();
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<DelayProxy> proxy;
    Display* remote = nullptr;
};

TEST_F(PainterOnARemoteDisplay, PaintsTheSamePixelsAsALocalPaint) {
    const Pixmap local = newPixmap();
    const Pixmap distant = newPixmap();
    paintOn(server->display(), local);
    fullPaint();
    XSync(canvasDisplay, False);
    paintOn(remote, distant);
    // Twice without waiting, as repeated exposes do: the second paint's requests follow the
    // first's drawing still in Xlib's buffer.
    fullPaint();
    fullPaint();
    XSync(remote, False);

    const Pixels expected(server->display(), local, kWidth, kHeight);
    const Pixels got(server->display(), distant, kWidth, kHeight);
    ASSERT_NE(expected.at(100, 22), kUntouched) << "the local paint drew the band";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(got.at(x, y), expected.at(x, y)) << x << "," << y;
        }
    }
}

// A screen, and the rows painted on it.
struct RemoteScreen {
    const char* name;
    const char* screen;
    bool allocates;   // the painter must ask the server for its colours
    int distinctRows;  // the rows cycle through this many colours (an 8-bit colormap holds few)
};

class PainterRequests : public PainterOnARemoteDisplay, public ::testing::WithParamInterface<RemoteScreen> {
protected:
    std::string screen() const override { return GetParam().screen; }
};

TEST_P(PainterRequests, AreLinesInRowOrderWithEveryAllocationBeforeTheFirst) {
    const RemoteScreen& param = GetParam();
    // Neighbouring colours distinct, none of them black or white.
    for (int i = 0; i < kRetardationSteps; ++i) {
        const int k = i % param.distinctRows;
        displayRows[i] = {0.1 + 0.8 * k / 999.0, 0.9 - 0.8 * k / 999.0, 0.25 + (k % 7) * 0.1};
    }
    const Pixmap pixmap = newPixmap();
    paintOn(remote, pixmap);
    XSync(remote, False);  // everything so far has passed the proxy
    const size_t before = proxy->clientBytes(0).size();
    fullPaint();
    fullPaint();
    XSync(remote, False);
    const std::vector<Request> requests = parseRequests(proxy->clientBytes(0).substr(before));

    // The pixels the server gives, asked by the test on a connection of its own.
    Display* local = server->display();
    const uint32_t black = testing::allocatedPixel(local, planColour(OverlayColour::black));
    const uint32_t white = testing::allocatedPixel(local, planColour(OverlayColour::white));
    int inkCells = 0;
    for (const auto& row : noticeImage) {
        for (int cell : row) {
            inkCells += cell != 0 ? 1 : 0;
        }
    }
    const int overlayDraws = 38 + 4 + 1 + inkCells;  // grid, marks, frame, notice cells
    const int allocations = param.allocates ? 1000 + 2 : 0;
    const size_t perPaint = allocations + 1000 + overlayDraws;
    ASSERT_EQ(requests.size(), 2 * perPaint);

    const uint32_t colormap = DefaultColormap(remote, 0);
    auto expectAlloc = [&](const Request& r, const PlanColour& colour, const std::string& what) {
        ASSERT_EQ(r.kind, Request::kAllocColor) << what;
        EXPECT_EQ(r.colormap, colormap) << what;
        EXPECT_EQ(r.red, colour.red) << what;
        EXPECT_EQ(r.green, colour.green) << what;
        EXPECT_EQ(r.blue, colour.blue) << what;
    };
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE("paint " + std::to_string(paint + 1));
        const Request* r = &requests[paint * perPaint];
        if (param.allocates) {
            for (int i = 0; i < 1000; ++i, ++r) {
                expectAlloc(*r, planColour(displayRows[i]), "allocation for row " + std::to_string(i));
            }
            expectAlloc(*r++, planColour(OverlayColour::black), "black");
            expectAlloc(*r++, planColour(OverlayColour::white), "white");
        }
        for (int i = 0; i < 1000; ++i, ++r) {
            ASSERT_EQ(r->kind, Request::kDraw) << "line of row " << i;
            EXPECT_FALSE(r->rectangle) << "row " << i;
            EXPECT_EQ(r->drawable, pixmap) << "row " << i;
            EXPECT_EQ(r->foreground, testing::allocatedPixel(local, planColour(displayRows[i])))
                << "colour of row " << i;
            EXPECT_EQ(r->x1, 50) << "row " << i;
            EXPECT_EQ(r->x2, 449) << "row " << i;
            EXPECT_EQ(r->y1, 20 + i) << "row " << i;
            EXPECT_EQ(r->y2, 20 + i) << "row " << i;
        }
        for (int n = 0; n < overlayDraws; ++n, ++r) {
            ASSERT_EQ(r->kind, Request::kDraw) << "overlay drawing " << n;
            EXPECT_EQ(r->drawable, pixmap);
            EXPECT_EQ(r->rectangle, n >= 42) << "overlay drawing " << n;
            EXPECT_EQ(r->foreground, n < 38 ? black : white) << "overlay drawing " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PainterRequests,
    ::testing::Values(RemoteScreen{"trueColour24", "1280x1200x24", false, 1000},
                      RemoteScreen{"trueColour16", "1280x1200x16", false, 1000},
                      RemoteScreen{"pseudoColour8", "1280x1200x8", true, 40}),
    [](const ::testing::TestParamInfo<RemoteScreen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mavo
