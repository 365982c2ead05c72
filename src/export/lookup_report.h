// What `mavo-chart lookup` prints: a line that says what was compared with what, then a table of
// the nearest retardations; and the warning when none of them shows a colour like it.
#pragma once

#include <cstdio>
#include <vector>

#include "export/chart_options.h"
#include "export/chart_rows.h"

namespace mavo {

// How many retardations a lookup lists (and those that tie with the last).
constexpr int kLookupCount = 5;

// Looks the options' colour up among the rows and prints the answer to standard output; writes
// the warning to `warnings` when the nearest is farther than kLikeColourDistance. The writes to
// standard output are checked when it is closed; a failed warning throws OutputError.
void printLookup(const ChartOptions& options, const std::vector<ChartRow>& rows,
                 std::FILE* warnings);

}  // namespace mavo
