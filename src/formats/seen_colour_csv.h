// One grain's colour as CSV: a header line and one line of numbers.
#pragma once

#include <cstdio>

#include "retardation/seen_colour.h"

namespace mavo {

// Every number is rounded to this many decimals: a millionth is far below what a colour can
// show, and the last digits of a double are only the noise of the sums.
constexpr int kSeenColourDecimals = 6;

// Columns: retardation_nm, X, Y, Z, L, a, b, R, G, B and the shown colour as #rrggbb.
void writeSeenColourCsv(double retardationNm, const SeenColour& colour, std::FILE* file);

}  // namespace mavo
