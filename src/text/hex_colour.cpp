// Reading and writing #rrggbb, and reading R,G,B.
#include "text/hex_colour.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "text/number_text.h"

namespace mavo {

// Turns a colour into text and text into a colour, keeping no state; a reader that refuses its
// text returns an empty optional, so no half-read colour gets out. parseColour is the wider
// reader: it counts the comma-separated fields, hands a single one to parseHexColour and otherwise
// needs three that decimalLevel accepts.
std::string hexColour(const Rgb8& colour) {
    // Seven characters and the closing NUL fill this exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<Rgb8> parseHexColour(const std::string& text) {
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // Only one # has been dropped, so "##12345" passes this length test and fails later at its
    // second #.
    if (digits.size() != 6) {
        return std::nullopt;
    }
    unsigned char levels[3];
    for (int channel = 0; channel < 3; ++channel) {
        const int high = hexDigit(digits[2 * channel]);
        const int low = hexDigit(digits[2 * channel + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The first digit is the high one: "f5" gives 16 * 15 + 5 = 245.
        levels[channel] = static_cast<unsigned char>(16 * high + low);
    }
    return Rgb8{levels[0], levels[1], levels[2]};
}

namespace {

// One level of R,G,B: decimal digits, at most 255, with blanks around them.
std::optional<unsigned char> decimalLevel(const std::string& text) {
    // The cast matters: std::isspace is undefined for the negative values a plain char can hold.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t from = 0;
    size_t to = text.size();
    while (from < to && blank(text[from])) {
        ++from;
    }
    while (to > from && blank(text[to - 1])) {
        --to;
    }
    // At most three digits keeps `level` within 999, far from overflow; it also refuses
    // zero-padded forms such as "0255".
    if (from == to || to - from > 3) {
        return std::nullopt;
    }
    int level = 0;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        level = 10 * level + (text[i] - '0');
    }
    if (level > 255) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(level);
}

}  // namespace

std::optional<Rgb8> parseColour(const std::string& text) {
    const std::vector<std::string> fields = commaFields(text);
    if (fields.size() == 1) {
        // Passes the text untrimmed, so blanks are refused around a hex colour though allowed
        // around a decimal level.
        return parseHexColour(text);
    }
    if (fields.size() != 3) {
        return std::nullopt;
    }
    const std::optional<unsigned char> red = decimalLevel(fields[0]);
    const std::optional<unsigned char> green = decimalLevel(fields[1]);
    const std::optional<unsigned char> blue = decimalLevel(fields[2]);
    if (!red || !green || !blue) {
        return std::nullopt;
    }
    return Rgb8{*red, *green, *blue};
}

}  // namespace mavo
