// The numbers behind a chart: one header line, then one line per row.
#pragma once

#include <cstdio>
#include <vector>

#include "retardation/chart_rows.h"

namespace mavo {

// Columns: retardation_nm, X, Y, Z, R, G, B and the shown colour as #rrggbb. Numbers in the
// shortest form that reads back as the same double.
void writeCsv(const std::vector<ChartRow>& rows, std::FILE* file);

}  // namespace mavo
