// Shortest round-trip and rounded numbers for CSV.
#include "formats/csv_number.h"

#include <charconv>
#include <cmath>

namespace mavo {

void appendCsvNumber(std::string& line, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.append(text, result.ptr);
    line += ',';
}

void appendRoundedCsvNumber(std::string& line, double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // + 0.0 turns -0 into 0. The shortest fixed text of the rounded double has at most
    // `decimals` places, since that decimal itself reads back to it.
    const double rounded = std::round(value * scale) / scale + 0.0;
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed);
    line.append(text, result.ptr);
    line += ',';
}

}  // namespace mavo
