// Numbers in the project's CSV files: the shortest text that reads back as the same double, or a
// number rounded to a fixed count of decimals, for a reader who wants no digits of rounding noise.
#pragma once

#include <string>

namespace mavo {

// Appends `value` and a comma to `line`.
void appendCsvNumber(std::string& line, double value);

// Appends `value` rounded to `decimals` places and a comma to `line`, without trailing zeros and
// without a sign on zero: 0.9999999999999999 is "1", 1.79e-16 is "0", 65.1957360853 "65.195736"
// for 6 places.
void appendRoundedCsvNumber(std::string& line, double value, int decimals);

}  // namespace mavo
