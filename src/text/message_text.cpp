// Escaping works on units: one character of valid UTF-8, or one byte that is not part of one.
// Each unit is shown as itself or as an escape, so cutting between units never splits either.
#include "text/message_text.h"

#include <cstring>

namespace mavo {

namespace {

// The shown form of one unit, at most "\u2028" or four bytes of UTF-8, and its width in columns.
struct ShownUnit {
    char text[8];
    std::size_t columns;
};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that starts at `bytes`, or 0 if it is not a valid one
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF, cut short).
std::size_t sequenceLength(const unsigned char* bytes, std::size_t left) {
    const unsigned char lead = bytes[0];
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrowed for the edge leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < length || bytes[1] < low || bytes[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(bytes[i])) {
            return 0;
        }
    }
    return length;
}

unsigned codePoint(const unsigned char* bytes, std::size_t length) {
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    unsigned point = bytes[0] & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i) {
        point = point << 6 | (bytes[i] & 0x3F);
    }
    return point;
}

// Characters that a terminal does not show as themselves: the C1 controls, the line and
// paragraph separators, and the bidirectional controls that reorder what follows them.
bool isInvisible(unsigned point) {
    return (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void setShown(ShownUnit& unit, const char* text, std::size_t length, std::size_t columns) {
    std::memcpy(unit.text, text, length);
    unit.text[length] = '\0';
    unit.columns = columns;
}

// Reads the unit at `bytes` into `unit`; returns how many bytes it took.
std::size_t nextUnit(const unsigned char* bytes, std::size_t left, ShownUnit& unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    const unsigned char byte = bytes[0];
    if (byte >= 0x20 && byte < 0x7F) {
        setShown(unit, reinterpret_cast<const char*>(bytes), 1, 1);
        return 1;
    }
    const char* named = byte == '\n'   ? "\\n"
                        : byte == '\t' ? "\\t"
                        : byte == '\r' ? "\\r"
                                       : nullptr;
    if (named != nullptr) {
        setShown(unit, named, 2, 2);
        return 1;
    }
    const std::size_t length = byte < 0x80 ? 0 : sequenceLength(bytes, left);
    if (length == 0) {
        const char escape[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        setShown(unit, escape, sizeof escape, sizeof escape);
        return 1;
    }
    const unsigned point = codePoint(bytes, length);
    if (isInvisible(point)) {
        // clang-format off
        const char escape[] = {'\\', 'u', kHex[point >> 12 & 0xF], kHex[point >> 8 & 0xF],
                               kHex[point >> 4 & 0xF], kHex[point & 0xF]};
        // clang-format on
        setShown(unit, escape, sizeof escape, sizeof escape);
        return length;
    }
    setShown(unit, reinterpret_cast<const char*>(bytes), length, 1);
    return length;
}

// Calls `take(unit)` for each unit of the `size` bytes at `text` until it returns false.
template <typename Take>
void forEachUnit(const char* text, std::size_t size, Take take) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    ShownUnit unit;
    for (std::size_t at = 0; at < size;) {
        at += nextUnit(bytes + at, size - at, unit);
        if (!take(unit)) {
            return;
        }
    }
}

}  // namespace

std::optional<std::size_t> utf8CharacterCount(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = bytes[i] < 0x80 ? 1 : sequenceLength(bytes + i, text.size() - i);
        if (length == 0) {
            return std::nullopt;
        }
        i += length;
    }
    return count;
}

std::string printableText(const std::string& text) {
    std::string shown;
    forEachUnit(text.data(), text.size(), [&shown](const ShownUnit& unit) {
        shown += unit.text;
        return true;
    });
    return shown;
}

void writePrintable(std::FILE* out, const char* text) {
    forEachUnit(text, std::strlen(text), [out](const ShownUnit& unit) {
        std::fputs(unit.text, out);
        return true;
    });
}

std::string quotedArgument(const std::string& argument) {
    std::string shown = "'";
    std::size_t columns = 0;
    forEachUnit(argument.data(), argument.size(), [&](const ShownUnit& unit) {
        columns += unit.columns;
        if (columns > kShownArgumentColumns) {
            shown += "...";
            return false;
        }
        shown += unit.text;
        return true;
    });
    return shown + "'";
}

}  // namespace mavo
