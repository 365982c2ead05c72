// Shortest round-trip numbers for CSV.
#include "formats/csv_number.h"

#include <charconv>

namespace mavo {

void appendCsvNumber(std::string& line, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.append(text, result.ptr);
    line += ',';
}

}  // namespace mavo
