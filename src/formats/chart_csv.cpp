// CSV output of the chart rows.
#include "formats/chart_csv.h"

#include <charconv>
#include <string>

#include "text/hex_colour.h"

namespace mavo {

namespace {

void appendNumber(std::string& line, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.append(text, result.ptr);
    line += ',';
}

}  // namespace

void writeCsv(const std::vector<ChartRow>& rows, std::FILE* file) {
    std::string text = "retardation_nm,X,Y,Z,R,G,B,colour\n";
    for (const ChartRow& row : rows) {
        for (double value : {row.retardationNm, row.xyz.x, row.xyz.y, row.xyz.z, row.rgb.r,
                             row.rgb.g, row.rgb.b}) {
            appendNumber(text, value);
        }
        text += hexColour(row.shown);
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), file);
}

}  // namespace mavo
