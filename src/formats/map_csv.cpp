// The map's CSV lines.
#include "formats/map_csv.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "formats/csv_number.h"
#include "formats/pixel_flag_names.h"
#include "formats/stream_text.h"
#include "imaging/field_pixels.h"
#include "retardation/interference_order.h"

namespace mavo {
namespace {

// With the plate photograph, a column before the flags says whether the plate adds to the
// answered retardation or subtracts from it, as lookup's pair table does, empty where the pixel
// was answered without the plate (a stage series' grain far from the diagonal at the first angle);
// a stage series gives each pixel's extinction angle in degrees before the flags, empty where the
// fit tells none.
std::string headerOf(bool withPlate, bool stageSeries) {
    return std::string("x,y,retardation_nm,order,delta_e_ab,other_retardation_nm,other_order,"
                       "other_delta_e_ab,") +
           (withPlate ? "plate," : "") + (stageSeries ? "extinction_deg," : "") + "flags\n";
}

// A row's retardation, order and distance, or three empty fields.
void appendPlace(std::string& line, const MapAnswers& answers, int row, float distance) {
    if (row < 0) {
        line += ",,,";
        return;
    }
    const double nm = answers.retardationNm(row);
    appendCsvNumber(line, nm);
    line += std::to_string(interferenceOrder(nm)) + ",";
    appendCsvNumber(line, distance);
}

void put(const std::string& text, std::FILE* file) {
    writeText(file, text, "the CSV");
}

}  // namespace

void writeMapCsv(const MapSources& sources, const MapAnswers& answers,
                 const MapAnswers* seriesAlone, const PixelRect& rect, std::FILE* file,
                 MapStatistics& statistics,
                 const std::function<void(std::uint64_t pixels)>& rowDone) {
    const bool withPlate = sources.withPlate != nullptr;
    const bool stageSeries = !sources.stageDeg.empty();
    // The header goes with the first row: a file that cannot be read gives nothing.
    std::string text = headerOf(withPlate, stageSeries);
    answerRect(
        sources, answers, seriesAlone, rect,
        [&](int x, int y, const FieldPixel& pixel) {
            const PixelAnswer& answer = pixel.answer;
            statistics.add(answer, pixel.paired);
            std::string line = std::to_string(x) + "," + std::to_string(y) + ",";
            appendPlace(line, answers, answer.row, answer.distance);
            appendPlace(line, answers, answer.otherRow, answer.otherDistance);
            if (withPlate) {
                line += answer.row < 0 || !pixel.paired           ? ","
                        : (answer.flags & kSubtractingPixel) != 0 ? "sub,"
                                                                  : "add,";
            }
            if (stageSeries) {
                // As the extinction TIFF holds it: a float, NaN an empty field.
                if (std::isnan(pixel.extinctionDeg)) {
                    line += ",";
                } else {
                    appendCsvNumber(line, static_cast<float>(pixel.extinctionDeg));
                }
            }
            text += line + pixelFlagNames(answer.flags) + "\n";
        },
        [&](int) {
            put(text, file);
            text.clear();
            if (rowDone) {
                rowDone(rect.width);
            }
        });
}

}  // namespace mavo
