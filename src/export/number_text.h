// Numbers as a user writes them on the command line, read and written back.
#pragma once

#include <string>

namespace mavo {

// A number as a user writes it: 30, 12.5, 0.009 (six significant digits at most).
std::string numberText(double number);

// `number` rounded to `digits` significant digits and written in plain decimals, zeros kept
// (0.0250, 2.50, 2498): a measured quantity told to the precision it has.
std::string significantText(double number, int digits);

// A whole decimal number, nothing before or after it; false if the text is anything else.
bool readNumber(const std::string& text, double& number);

// The same for a whole number that fits an int comfortably (within ±10⁹).
bool readWholeNumber(const std::string& text, int& number);

// A thickness in micrometres, above 0 and at most a centimetre (far beyond any section, yet every
// length on a chart stays a plain number). Throws UsageError that names `option`.
constexpr double kLargestThicknessUm = 10000.0;
double thicknessOf(const std::string& option, const std::string& text);

}  // namespace mavo
