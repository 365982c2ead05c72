// CSV output of the chart rows.
#include "formats/chart_csv.h"

#include <string>

#include "formats/csv_number.h"
#include "formats/stream_text.h"
#include "text/hex_colour.h"

namespace mavo {

// Gathers the whole table in one string and writes it in a single call. Each number brings its own
// comma, so the colour follows directly and ends the line; no rows give the header alone.
void writeCsv(const std::vector<ChartRow>& rows, std::FILE* file) {
    std::string text = "retardation_nm,X,Y,Z,R,G,B,colour\n";
    for (const ChartRow& row : rows) {
        for (double value : {row.retardationNm, row.xyz.x, row.xyz.y, row.xyz.z, row.rgb.r,
                             row.rgb.g, row.rgb.b}) {
            appendCsvNumber(text, value);
        }
        text += hexColour(row.shown);
        text += '\n';
    }
    writeText(file, text, "the chart");
}

}  // namespace mavo
