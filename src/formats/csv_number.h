// Numbers in the project's CSV files: the shortest text that reads back as the same double.
#pragma once

#include <string>

namespace mavo {

// Appends `value` and a comma to `line`.
void appendCsvNumber(std::string& line, double value);

}  // namespace mavo
