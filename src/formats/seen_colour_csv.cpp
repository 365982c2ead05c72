// CSV of one seen colour.
#include "formats/seen_colour_csv.h"

#include <string>

#include "formats/csv_number.h"
#include "formats/stream_text.h"
#include "text/hex_colour.h"

namespace mavo {

// Writes one header and one row. The order of the values in the loop must match the header's
// names; appendCsvNumber supplies the comma after each, so the colour follows directly and closes
// the line.
void writeSeenColourCsv(double retardationNm, const SeenColour& colour, std::FILE* file) {
    std::string text = "retardation_nm,X,Y,Z,L,a,b,R,G,B,colour\n";
    for (double value : {retardationNm, colour.xyz.x, colour.xyz.y, colour.xyz.z, colour.lab.l,
                         colour.lab.a, colour.lab.b, colour.rgb.r, colour.rgb.g, colour.rgb.b}) {
        appendCsvNumber(text, value);
    }
    text += hexColour(colour.shown) + "\n";
    writeText(file, text, "the colour");
}

}  // namespace mavo
