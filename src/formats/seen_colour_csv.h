// One grain's colour as CSV: a header line and one line of numbers.
#pragma once

#include <cstdio>

#include "retardation/seen_colour.h"

namespace mavo {

// Columns: retardation_nm, X, Y, Z, L, a, b, R, G, B and the shown colour as #rrggbb; the numbers
// as every CSV of the program writes them (formats/csv_number.h).
void writeSeenColourCsv(double retardationNm, const SeenColour& colour, std::FILE* file);

}  // namespace mavo
