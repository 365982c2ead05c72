// Reading and writing the numbers of the command line.
#include "text/number_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace mavo {

// Formats numbers for people and reads theirs back strictly. The readers report refusal by
// returning false, and readWholeNumber first checks that the text is digits before leaving the
// conversion to readNumber. The writers that need a short number, such as percentText, round it
// themselves and let numberText drop the needless zeros.
std::string numberText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

std::string significantText(double number, int digits) {
    if (number == 0.0) {
        return "0";
    }
    // The exponent after rounding, so that 0.09996 becomes 0.100 and not 0.1000.
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, number);
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    if (exponent < kLeastPlainExponent || exponent > kGreatestPlainExponent) {
        return scientific;
    }
    // With 3 digits, 0.025 has exponent -2 and gets 3 - 1 + 2 = 4 decimals, "0.0250"; 2498 has
    // exponent 3 and gets none, so its whole part is written in full.
    const int decimals = exponent >= digits - 1 ? 0 : digits - 1 - exponent;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    return text;
}

bool readNumber(const std::string& text, double& number) {
    // Decimal only: strtod would also take hexadecimal ("0x1e") and words ("infinity").
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // Writes `number` even when the text is then refused, so callers may use it only after true.
    // errno must be cleared first, since strtod sets it on overflow ("1e999") but does not reset
    // it.
    number = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(number);
}

bool readWholeNumber(const std::string& text, int& number) {
    // Digits, as a count or a pixel is written: "1e1" and "10.0" are refused, not taken as 10.
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Equal sizes mean an empty text or a lone sign.
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos) {
        return false;
    }
    double value = 0.0;
    if (!readNumber(text, value) || value < -1e9 || value > 1e9) {
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

std::vector<double> roundTicks(double lowest, double highest, int mostTicks,
                               double leastStep) {
    if (!(highest > lowest) || mostTicks < 1) {
        return {lowest};
    }
    // Starts at least a factor of ten below the ideal step and climbs. For 0 to 2497.5 with 5
    // ticks the ideal is 499.5, so power starts at 10; step 200 would give 13 ticks, step 500
    // gives 5 and is taken.
    double power = std::pow(10.0, std::floor(std::log10((highest - lowest) / mostTicks)) - 1.0);
    for (;; power *= 10.0) {
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            const double step = mantissa * power;
            if (step < leastStep) {
                continue;
            }
            // The slack keeps a tick that lies on an end of the axis: 0.3 / 0.1 comes out just
            // below 3, and a bare floor would lose it.
            const double first = std::ceil(lowest / step - 1e-9);
            const double last = std::floor(highest / step + 1e-9);
            if (last - first + 1.0 <= mostTicks) {
                std::vector<double> ticks;
                for (double k = first; k <= last; ++k) {
                    ticks.push_back(k * step + 0.0);  // no -0
                }
                return ticks;
            }
        }
    }
}

std::string percentText(std::uint64_t part, std::uint64_t whole) {
    // Rounds in tenths of a percent: 2 of 3 is 666.67, then 667, then "66.7%".
    return numberText(std::round(1000.0 * static_cast<double>(part) /
                                 static_cast<double>(whole > 0 ? whole : 1)) /
                      10.0) +
           "%";
}

std::string ordinal(int number) {
    const int lastTwo = number % 100;
    const int last = number % 10;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" in every hundred: 111th, but 121st.
    if (lastTwo < 11 || lastTwo > 13) {
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    }
    return std::to_string(number) + suffix;
}

std::vector<std::string> commaFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos;
         comma = text.find(',', start)) {
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    // What follows the last comma is a field even if empty, so "3," gives two fields and an empty
    // text gives one.
    fields.push_back(text.substr(start));
    return fields;
}

std::string countOf(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace mavo
