// Framing of the X11 protocol: the connection setup each way, then requests of 4-byte units
// (a zero length meaning BIG-REQUESTS' 32-bit length follows), and from the server 32-byte
// errors, replies and events, replies and generic events followed by 4-byte units of their own.
#include "support/x_protocol_log.h"

#include <algorithm>
#include <utility>

namespace mavo::testing {

namespace {

// Turns the two byte streams of an X11 connection into XMessage records. fromClient and fromServer
// each append to a buffer of their own, cut off the messages that are complete and leave the
// remainder for the next call. The directions share state: the client's setup fixes the byte order
// for both, and its requests are counted and remembered by sequence number so that replies and
// errors can be named. The client's bytes must therefore be fed before the server's answers to
// them. A QueryExtension reply in turn names that extension's later requests.
constexpr int kQueryExtension = 98;
constexpr size_t kMessageSize = 32;
constexpr int kGenericEvent = 35;
constexpr size_t kSequences = 65536;

// Indexed by opcode: the empty string at 0 keeps CreateWindow at 1, and a dropped entry would
// shift the name of each later opcode.
constexpr const char* kCoreRequests[] = {
    "",
    "CreateWindow", "ChangeWindowAttributes", "GetWindowAttributes", "DestroyWindow",
    "DestroySubwindows", "ChangeSaveSet", "ReparentWindow", "MapWindow", "MapSubwindows",
    "UnmapWindow", "UnmapSubwindows", "ConfigureWindow", "CirculateWindow", "GetGeometry",
    "QueryTree", "InternAtom", "GetAtomName", "ChangeProperty", "DeleteProperty", "GetProperty",
    "ListProperties", "SetSelectionOwner", "GetSelectionOwner", "ConvertSelection", "SendEvent",
    "GrabPointer", "UngrabPointer", "GrabButton", "UngrabButton", "ChangeActivePointerGrab",
    "GrabKeyboard", "UngrabKeyboard", "GrabKey", "UngrabKey", "AllowEvents", "GrabServer",
    "UngrabServer", "QueryPointer", "GetMotionEvents", "TranslateCoords", "WarpPointer",
    "SetInputFocus", "GetInputFocus", "QueryKeymap", "OpenFont", "CloseFont", "QueryFont",
    "QueryTextExtents", "ListFonts", "ListFontsWithInfo", "SetFontPath", "GetFontPath",
    "CreatePixmap", "FreePixmap", "CreateGC", "ChangeGC", "CopyGC", "SetDashes",
    "SetClipRectangles", "FreeGC", "ClearArea", "CopyArea", "CopyPlane", "PolyPoint", "PolyLine",
    "PolySegment", "PolyRectangle", "PolyArc", "FillPoly", "PolyFillRectangle", "PolyFillArc",
    "PutImage", "GetImage", "PolyText8", "PolyText16", "ImageText8", "ImageText16",
    "CreateColormap", "FreeColormap", "CopyColormapAndFree", "InstallColormap",
    "UninstallColormap", "ListInstalledColormaps", "AllocColor", "AllocNamedColor",
    "AllocColorCells", "AllocColorPlanes", "FreeColors", "StoreColors", "StoreNamedColor",
    "QueryColors", "LookupColor", "CreateCursor", "CreateGlyphCursor", "FreeCursor",
    "RecolorCursor", "QueryBestSize", "QueryExtension", "ListExtensions",
    "ChangeKeyboardMapping", "GetKeyboardMapping", "ChangeKeyboardControl",
    "GetKeyboardControl", "Bell", "ChangePointerControl", "GetPointerControl", "SetScreenSaver",
    "GetScreenSaver", "ChangeHosts", "ListHosts", "SetAccessControl", "SetCloseDownMode",
    "KillClient", "RotateProperties", "ForceScreenSaver", "SetPointerMapping",
    "GetPointerMapping", "SetModifierMapping", "GetModifierMapping",
};
constexpr int kCoreRequestCount = sizeof kCoreRequests / sizeof kCoreRequests[0];  // 1..119

// Indexed by event code. Codes 0 and 1 stay empty because a first byte of 0 or 1 means an error or
// a reply, which fromServer sorts out before it looks here.
constexpr const char* kCoreEvents[] = {
    "", "", "KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease", "MotionNotify",
    "EnterNotify", "LeaveNotify", "FocusIn", "FocusOut", "KeymapNotify", "Expose",
    "GraphicsExpose", "NoExpose", "VisibilityNotify", "CreateNotify", "DestroyNotify",
    "UnmapNotify", "MapNotify", "MapRequest", "ReparentNotify", "ConfigureNotify",
    "ConfigureRequest", "GravityNotify", "ResizeRequest", "CirculateNotify", "CirculateRequest",
    "PropertyNotify", "SelectionClear", "SelectionRequest", "SelectionNotify", "ColormapNotify",
    "ClientMessage", "MappingNotify", "GenericEvent",
};
constexpr int kCoreEventCount = sizeof kCoreEvents / sizeof kCoreEvents[0];

// Rounds up to a multiple of 4, as the protocol pads its strings: 18 gives 20, 16 stays 16, 0
// stays 0.
size_t padded(size_t n) { return (n + 3) & ~size_t{3}; }

}  // namespace

const char* coreRequestName(int opcode) {
    if (opcode == 127) {
        return "NoOperation";
    }
    // The result is never null, so callers test its first character. Opcodes 120 to 126 give the
    // empty string.
    return opcode > 0 && opcode < kCoreRequestCount ? kCoreRequests[opcode] : "";
}

const char* coreEventName(int code) {
    return code >= 0 && code < kCoreEventCount ? kCoreEvents[code] : "";
}

// One slot for each 16-bit sequence number, so a sequence read from the stream can index either
// vector without a range check.
XStreamReader::XStreamReader() : opcodesBySequence_(kSequences, 0), queriedExtension_(kSequences) {}

// The caller makes sure that at + 1 is inside the buffer. The casts to uint8_t keep bytes of 0x80
// and above from being sign-extended. Bytes 01 02 read as 0x0201, or as 0x0102 when bigEndian_ is
// set.
uint16_t XStreamReader::card16(const std::string& buffer, size_t at) const {
    const auto b0 = static_cast<uint8_t>(buffer[at]);
    const auto b1 = static_cast<uint8_t>(buffer[at + 1]);
    return static_cast<uint16_t>(bigEndian_ ? b0 << 8 | b1 : b1 << 8 | b0);
}

uint32_t XStreamReader::card32(const std::string& buffer, size_t at) const {
    // The halves change places with the byte order: bytes 01 02 03 04 give 0x04030201
    // little-endian and 0x01020304 big-endian.
    const uint32_t low = card16(buffer, bigEndian_ ? at + 2 : at);
    const uint32_t high = card16(buffer, bigEndian_ ? at : at + 2);
    return high << 16 | low;
}

std::string XStreamReader::requestName(uint16_t opcodes) const {
    const int major = opcodes >> 8;
    if (major < 128) {
        const char* name = coreRequestName(major);
        return *name != '\0' ? name : "Request" + std::to_string(major);
    }
    // Until a QueryExtension reply has named the major opcode, its requests appear by number, such
    // as "Extension130/5".
    const std::string& extension = extensionNames_[major];
    return (extension.empty() ? "Extension" + std::to_string(major) : extension) + "/" +
           std::to_string(opcodes & 0xff);
}

void XStreamReader::fromClient(const char* bytes, size_t size,
                               std::chrono::steady_clock::time_point time, int connection,
                               std::vector<XMessage>& out) {
    up_.append(bytes, size);
    size_t at = 0;
    for (;;) {
        const size_t left = up_.size() - at;
        if (!upSetupDone_) {
            if (left < 12) {
                break;
            }
            bigEndian_ = up_[at] == 'B';
            // Twelve fixed bytes, then the authorization protocol's name and its data, each padded
            // separately: lengths 18 and 16 make 12 + 20 + 16 = 48.
            const size_t length = 12 + padded(card16(up_, at + 6)) + padded(card16(up_, at + 8));
            if (left < length) {
                break;
            }
            out.push_back({time, connection, true, XMessage::Kind::setup, "ConnectionSetup", length, 0});
            upSetupDone_ = true;
            at += length;
            continue;
        }
        if (left < 4) {
            break;
        }
        size_t length = size_t{card16(up_, at + 2)} * 4;
        if (length == 0) {  // BIG-REQUESTS
            if (left < 8) {
                break;
            }
            // The 32-bit length counts the whole request, including the header and this extra
            // word, so nothing is added to it.
            length = size_t{card32(up_, at + 4)} * 4;
        }
        // An incomplete request stays in the buffer until more bytes arrive. A length of 0 must
        // not get past here, as `at` would then stand still and the loop never end.
        if (length < 4 || left < length) {
            break;
        }
        const auto major = static_cast<uint8_t>(up_[at]);
        const auto minor = static_cast<uint8_t>(up_[at + 1]);
        // The second byte is a minor opcode only for extensions; core requests use it for data, so
        // it is dropped. Major 130 with minor 5 is stored as 0x8205.
        const uint16_t opcodes = static_cast<uint16_t>(major << 8 | (major >= 128 ? minor : 0));
        // Requests are numbered from 1, as the server counts them, and the setup is not counted.
        // Request 65537 wraps to 1 and reuses that slot.
        const uint32_t sequence = ++sentRequests_ & 0xffff;
        opcodesBySequence_[sequence] = opcodes;
        // The reply gives the major opcode but not the name, so the name is kept until then. The
        // length test keeps length - 8 from wrapping round, and the minimum keeps the name inside
        // this request.
        if (major == kQueryExtension && length >= 8) {
            const size_t nameLength = card16(up_, at + 4);
            queriedExtension_[sequence] = up_.substr(at + 8, std::min(nameLength, length - 8));
        }
        out.push_back({time, connection, true, XMessage::Kind::request, requestName(opcodes), length, sequence});
        at += length;
    }
    // Consumed bytes go in one erase after the loop rather than one for each message; what follows
    // `at` is the start of an unfinished message.
    up_.erase(0, at);
}

void XStreamReader::fromServer(const char* bytes, size_t size,
                               std::chrono::steady_clock::time_point time, int connection,
                               std::vector<XMessage>& out) {
    down_.append(bytes, size);
    size_t at = 0;
    for (;;) {
        const size_t left = down_.size() - at;
        if (!downSetupDone_) {
            if (left < 8) {
                break;
            }
            // The length at byte 6 counts 4-byte units after the first 8 bytes. It is read in the
            // byte order that the client's setup chose.
            const size_t length = 8 + size_t{card16(down_, at + 6)} * 4;
            if (left < length) {
                break;
            }
            out.push_back({time, connection, false, XMessage::Kind::setup, "ConnectionSetup", length, 0});
            downSetupDone_ = true;
            at += length;
            continue;
        }
        if (left < kMessageSize) {
            break;
        }
        const auto type = static_cast<uint8_t>(down_[at]);
        const int code = type & 0x7f;  // the top bit marks an event sent by SendEvent
        size_t length = kMessageSize;
        // Only these two kinds can exceed 32 bytes: a length field of 2 makes 40. Replies are
        // tested on the full byte, since the top bit has a meaning only for events.
        if (type == 1 || code == kGenericEvent) {
            length += size_t{card32(down_, at + 4)} * 4;
        }
        if (left < length) {
            break;
        }
        const uint32_t sequence = card16(down_, at + 2);
        XMessage message{time, connection, false, XMessage::Kind::event, "", length, sequence};
        if (type == 0) {
            message.kind = XMessage::Kind::error;
            // The slot is read but not cleared, so several replies to one request, as
            // ListFontsWithInfo gets, all find its name.
            message.name = requestName(opcodesBySequence_[sequence]) + " error " +
                           std::to_string(static_cast<uint8_t>(down_[at + 1]));
        } else if (type == 1) {
            message.kind = XMessage::Kind::reply;
            message.name = requestName(opcodesBySequence_[sequence]);
            // Byte 8 says whether the extension is present and byte 9 holds its major opcode. An
            // absent extension must not store a name, as its opcode means nothing.
            if (opcodesBySequence_[sequence] >> 8 == kQueryExtension && down_[at + 8] != 0) {
                extensionNames_[static_cast<uint8_t>(down_[at + 9])] = queriedExtension_[sequence];
            }
        } else {
            const char* name = coreEventName(code);
            message.name = *name != '\0' ? name : "Event" + std::to_string(code);
        }
        out.push_back(std::move(message));
        at += length;
    }
    down_.erase(0, at);
}

}  // namespace mavo::testing
