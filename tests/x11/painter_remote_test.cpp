// The painter over a remote display: the test's Xvfb reached through a proxy that delays each
// direction, as a network would. The pixels must be those of a local paint, and the request
// stream the proxy saw must show what the server gets: every row's colour requested before the
// first line, the requests themselves those of a one-at-a-time painter, the lines in row order.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dialog.h"
#include "chart/notice_image.h"
#include "chart/painter.h"
#include "colorimetry/display_conversion.h"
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

// The 16-bit channel asked for: 65535 times the component, truncated.
uint16_t requested(double component) {
    return static_cast<uint16_t>(static_cast<unsigned>(65535.0 * component));
}

// What a 24-bit TrueColor server gives for a colour: the top 8 bits of each channel.
uint32_t truePixel(uint16_t r, uint16_t g, uint16_t b) {
    return static_cast<uint32_t>(trueColourLevel(r)) << 16 | static_cast<uint32_t>(trueColourLevel(g)) << 8 |
           trueColourLevel(b);
}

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
    void SetUp() override {
        server = std::make_unique<XServer>();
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
        const Pixmap pixmap = XCreatePixmap(local, DefaultRootWindow(local), kWidth, kHeight, 24);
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

TEST_F(PainterOnARemoteDisplay, RequestsEveryRowColourBeforeTheFirstLine) {
    const Pixmap pixmap = newPixmap();
    paintOn(remote, pixmap);
    XSync(remote, False);  // everything so far has passed the proxy
    const size_t before = proxy->clientBytes(0).size();
    fullPaint();
    fullPaint();
    XSync(remote, False);
    const std::vector<Request> requests = parseRequests(proxy->clientBytes(0).substr(before));

    const uint32_t colormap = DefaultColormap(remote, 0);
    int inkCells = 0;
    for (const auto& row : noticeImage) {
        for (int cell : row) {
            inkCells += cell != 0 ? 1 : 0;
        }
    }
    const int overlayDraws = 38 + 4 + 1 + inkCells;  // grid, marks, frame, notice cells
    const size_t perPaint = 1000 + 1000 + 2 + overlayDraws;
    ASSERT_EQ(requests.size(), 2 * perPaint);

    auto expectAlloc = [&](const Request& r, uint16_t red, uint16_t green, uint16_t blue, const char* what) {
        ASSERT_EQ(r.kind, Request::kAllocColor) << what;
        EXPECT_EQ(r.colormap, colormap) << what;
        EXPECT_EQ(r.red, red) << what;
        EXPECT_EQ(r.green, green) << what;
        EXPECT_EQ(r.blue, blue) << what;
    };
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE("paint " + std::to_string(paint + 1));
        const Request* r = &requests[paint * perPaint];
        for (int i = 0; i < 1000; ++i, ++r) {
            const Rgb& rgb = displayRows[i];
            const std::string what = "allocation for row " + std::to_string(i);
            expectAlloc(*r, requested(rgb.r), requested(rgb.g), requested(rgb.b), what.c_str());
        }
        for (int i = 0; i < 1000; ++i, ++r) {
            const Rgb& rgb = displayRows[i];
            ASSERT_EQ(r->kind, Request::kDraw) << "line of row " << i;
            EXPECT_FALSE(r->rectangle) << "row " << i;
            EXPECT_EQ(r->drawable, pixmap) << "row " << i;
            EXPECT_EQ(r->foreground, truePixel(requested(rgb.r), requested(rgb.g), requested(rgb.b)))
                << "colour of row " << i;
            EXPECT_EQ(r->x1, 50) << "row " << i;
            EXPECT_EQ(r->x2, 449) << "row " << i;
            EXPECT_EQ(r->y1, 20 + i) << "row " << i;
            EXPECT_EQ(r->y2, 20 + i) << "row " << i;
        }
        expectAlloc(*r++, 0, 0, 0, "black");
        expectAlloc(*r++, 65535, 65535, 65535, "white");
        for (int n = 0; n < overlayDraws; ++n, ++r) {
            ASSERT_EQ(r->kind, Request::kDraw) << "overlay drawing " << n;
            EXPECT_EQ(r->drawable, pixmap);
            EXPECT_EQ(r->rectangle, n >= 42) << "overlay drawing " << n;
            EXPECT_EQ(r->foreground, n < 38 ? 0x000000u : 0xffffffu) << "overlay drawing " << n;
        }
    }
}

}  // namespace
}  // namespace mavo
