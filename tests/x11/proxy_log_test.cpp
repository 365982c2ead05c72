// The delaying proxy's log of a real Xlib connection: every request by name and size in the order
// sent, replies matched to their requests, an extension's requests named by what QueryExtension
// answered, requests longer than the proxy reads at once (one of them with BIG-REQUESTS' length),
// and events by name.
#include <gtest/gtest.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/delay_proxy.h"
#include "support/x_server.h"

namespace mavo {
namespace {

using testing::DelayProxy;
using testing::XMessage;
using testing::XServer;

std::vector<XMessage> waitForQuietLog(const DelayProxy& proxy) {
    while (std::chrono::steady_clock::now() - proxy.lastTraffic() < std::chrono::milliseconds(100)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return proxy.log();
}

// The first message of the kind and name at or after `from`; log.size() if none.
size_t find(const std::vector<XMessage>& log, XMessage::Kind kind, const std::string& name, size_t from = 0) {
    for (size_t i = from; i < log.size(); ++i) {
        if (log[i].kind == kind && log[i].name == name) {
            return i;
        }
    }
    return log.size();
}

TEST(ProxyLog, NamesRequestsRepliesAndEventsOfARealConnection) {
    XServer server;
    DelayProxy proxy(server.unixSocketPath(), std::chrono::microseconds(500));
    Display* display = XOpenDisplay(proxy.displayName().c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 400, 400, 0, 0, 0);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XSync(display, False);

    proxy.startLog();
    XInternAtom(display, "MAVO_PROXY_LOG_TEST", False);  // a reply awaited
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));  // XTEST's GetVersion
    XMapWindow(display, window);
    // 400 x 400 pixels of 32 bits: 640 000 bytes, more than the proxy reads at once. Xlib cuts the
    // image into requests of at most 262 140 bytes; XCB sends it whole, with BIG-REQUESTS' length.
    XImage* image = XGetImage(display, window, 0, 0, 400, 400, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    XPutImage(display, window, DefaultGC(display, 0), image, 0, 0, 0, 0, 400, 400);
    const size_t imageBytes = static_cast<size_t>(image->bytes_per_line) * 400;
    xcb_put_image(XGetXCBConnection(display), XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                  XGContextFromGC(DefaultGC(display, 0)), 400, 400, 0, 0, 0, 24,
                  static_cast<uint32_t>(imageBytes), reinterpret_cast<const uint8_t*>(image->data));
    XDestroyImage(image);
    XSync(display, False);
    const std::vector<XMessage> log = waitForQuietLog(proxy);
    XCloseDisplay(display);

    const size_t intern = find(log, XMessage::Kind::request, "InternAtom");
    ASSERT_LT(intern, log.size());
    EXPECT_TRUE(log[intern].fromClient);
    EXPECT_EQ(log[intern].bytes, 8 + std::string("MAVO_PROXY_LOG_TEST").size() + 1);  // name padded to 4
    const size_t internReply = find(log, XMessage::Kind::reply, "InternAtom", intern);
    ASSERT_LT(internReply, log.size());
    EXPECT_FALSE(log[internReply].fromClient);
    EXPECT_EQ(log[internReply].sequence, log[intern].sequence);
    EXPECT_EQ(log[internReply].bytes, 32u);

    const size_t query = find(log, XMessage::Kind::request, "QueryExtension");
    const size_t version = find(log, XMessage::Kind::request, "XTEST/0");
    ASSERT_LT(query, version) << "XTEST's GetVersion named after QueryExtension's answer";
    ASSERT_LT(version, log.size());
    EXPECT_LT(find(log, XMessage::Kind::reply, "XTEST/0", version), log.size());

    const size_t map = find(log, XMessage::Kind::request, "MapWindow");
    ASSERT_LT(map, log.size());
    EXPECT_EQ(log[map].bytes, 8u);
    EXPECT_LT(find(log, XMessage::Kind::event, "MapNotify"), log.size());
    EXPECT_LT(find(log, XMessage::Kind::event, "Expose"), log.size());

    const size_t get = find(log, XMessage::Kind::reply, "GetImage");
    ASSERT_LT(get, log.size());
    EXPECT_EQ(log[get].bytes, 32 + imageBytes);
    size_t xlibParts = 0;
    size_t xlibBytes = 0;
    size_t put = find(log, XMessage::Kind::request, "PutImage");
    for (; put < log.size() && log[put].name == "PutImage" && log[put].bytes < imageBytes; ++put) {
        ++xlibParts;
        xlibBytes += log[put].bytes;
    }
    EXPECT_GT(xlibParts, 1u);
    EXPECT_EQ(xlibBytes, imageBytes + 24 * xlibParts) << "each part a header of 24 bytes and its rows";
    ASSERT_LT(put, log.size());
    EXPECT_EQ(log[put].name, "PutImage");
    EXPECT_EQ(log[put].bytes, 24 + 4 + imageBytes) << "the header, its BIG-REQUESTS length, the image";

    // XSync's GetInputFocus is the last request, answered last; sequence numbers rise by one.
    const size_t sync = find(log, XMessage::Kind::request, "GetInputFocus", put);
    ASSERT_LT(sync, log.size());
    EXPECT_EQ(log[sync].sequence, (log[put].sequence + 1) & 0xffff);
    EXPECT_EQ(log.back().kind, XMessage::Kind::reply);
    EXPECT_EQ(log.back().name, "GetInputFocus");
    for (const XMessage& message : log) {
        EXPECT_NE(message.kind, XMessage::Kind::error) << message.name;
        EXPECT_NE(message.name.find("Request"), 0u) << "an unnamed core request";
    }
}

}  // namespace
}  // namespace mavo
