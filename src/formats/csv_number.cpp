// Shortest round-trip numbers for CSV.
#include "formats/csv_number.h"

#include <charconv>

namespace mavo {
namespace {

template <class Number>
void appendShortest(std::string& line, Number value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.append(text, result.ptr);
    line += ',';
}

}  // namespace

void appendCsvNumber(std::string& line, double value) { appendShortest(line, value); }

void appendCsvNumber(std::string& line, float value) { appendShortest(line, value); }

}  // namespace mavo
