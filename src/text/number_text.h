// Numbers as a user writes them on the command line, read and written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mavo {

// A number as a user writes it: 30, 12.5, 0.009 (six significant digits at most).
std::string numberText(double number);

// `number` rounded to `digits` significant digits and written in plain decimals, zeros kept
// (0.0250, 2.50, 2498): a measured quantity told to the precision it has. Beyond 1e-9 to
// 999999999 the plain form would be a row of zeros, so it is written with an exponent
// (2.50e-10, 3.47e+302).
constexpr int kLeastPlainExponent = -9;
constexpr int kGreatestPlainExponent = 8;
std::string significantText(double number, int digits);

// A whole decimal number, nothing before or after it; false if the text is anything else.
bool readNumber(const std::string& text, double& number);

// A whole number written in digits (an optional sign, no point or exponent) that fits an int
// comfortably (within ±10⁹).
bool readWholeNumber(const std::string& text, int& number);

// The fields of a list as a user writes it, split at every comma: "3,4" is "3" and "4", "3,,4"
// has an empty field between them, and text without a comma is one field.
std::vector<std::string> commaFields(const std::string& text);

// The values an axis from `lowest` to `highest` is labelled at: the multiples of a round step (1,
// 2 or 5 times a power of ten, and at least `leastStep`, 1 for counts) that lie within it, the
// smallest such step that gives at most `mostTicks`. 0 to 2497.5 gives 0, 500, ..., 2000; 551 to
// 1102 gives 600, 700, ..., 1100. Each value is the step times a whole number, so that its text
// (numberText) is round too. Only `lowest` when the axis has no length.
std::vector<double> roundTicks(double lowest, double highest, int mostTicks,
                               double leastStep = 0.0);

// "1st", "2nd", "3rd", "4th", ..., "11th", "21st".
std::string ordinal(int number);

// `part` of `whole` as a percentage to one decimal: "97.3%" (a whole of 0 counts as 1).
std::string percentText(std::uint64_t part, std::uint64_t whole);

// A count and its noun, the plural after any count but 1: "1 image", "3 images", "0 images".
std::string countOf(std::size_t count, const char* singular, const char* plural);

}  // namespace mavo
