// The grains' CSV lines.
#include "formats/grain_csv.h"

#include <cmath>
#include <string>

#include "formats/csv_number.h"
#include "formats/pixel_flag_names.h"
#include "formats/stream_text.h"
#include "retardation/interference_order.h"

namespace mavo {
namespace {

// A number and its comma, or an empty field for NaN.
void appendField(std::string& line, double value) {
    if (std::isnan(value)) {
        line += ",";
    } else {
        appendCsvNumber(line, value);
    }
}

}  // namespace

// Tries the answer's own row, then its other row, and returns the first whose order differs from
// the median's. With a median of 600 nm (order 2), a row at 580 nm is passed over and one at 1150
// nm (order 3) is returned.
std::optional<double> otherOrderNm(const GrainReading& reading, const PixelAnswer& whole,
                                   const MapAnswers& answers) {
    // NaN has to leave here, as converting it to an integer order is undefined.
    if (std::isnan(reading.medianNm)) {
        return std::nullopt;
    }
    const int order = interferenceOrder(reading.medianNm);
    for (const int row : {whole.row, whole.otherRow}) {
        // A negative row stands for no place and is ruled out before it is used as an index.
        if (row >= 0 && interferenceOrder(answers.retardationNm(row)) != order) {
            return answers.retardationNm(row);
        }
    }
    return std::nullopt;
}

void writeGrainCsv(const GrainSurvey& survey, const MapAnswers& answers, bool stageSeries,
                   const std::optional<double>& thicknessUm, std::FILE* file) {
    // The optional columns must stand in the same order as the fields appended below, or the
    // values slip under the wrong headings.
    std::string text =
        std::string("grain,area_px,centroid_x,centroid_y,retardation_nm,retardation_q1_nm,"
                    "retardation_q3_nm,order,other_retardation_nm,other_order,") +
        (stageSeries ? "extinction_deg," : "") + (thicknessUm ? "birefringence," : "") +
        "flags\n";
    for (std::size_t g = 0; g < survey.readings.size(); ++g) {
        const GrainReading& reading = survey.readings[g];
        std::string line = std::to_string(reading.id) + "," + std::to_string(reading.areaPx) + ",";
        // Rounded to tenths first, so the shortest form stays short: 123.456 is written as 123.5.
        appendCsvNumber(line, std::round(reading.centroidX * 10.0) / 10.0);
        appendCsvNumber(line, std::round(reading.centroidY * 10.0) / 10.0);
        appendField(line, reading.medianNm);
        appendField(line, reading.lowerQuartileNm);
        appendField(line, reading.upperQuartileNm);
        line += std::isnan(reading.medianNm)
                    ? ","
                    : std::to_string(interferenceOrder(reading.medianNm)) + ",";
        // wholeAnswers runs parallel to readings, so the same index serves both.
        const std::optional<double> other =
            otherOrderNm(reading, survey.wholeAnswers[g], answers);
        appendField(line, other ? *other : NAN);
        line += other ? std::to_string(interferenceOrder(*other)) + "," : ",";
        if (stageSeries) {
            appendField(line, std::round(reading.extinctionDeg * 10.0) / 10.0);
        }
        // Birefringence is retardation over thickness, with micrometres turned into nanometres:
        // 347.5 nm through 30 µm gives 347.5 / 30000 = 0.01158.
        if (thicknessUm) {
            // Three significant digits, as lookup gives Δn.
            const double dn = reading.medianNm / (1000.0 * *thicknessUm);
            // The power of ten moves three digits before the point: for 0.01158 the floored
            // logarithm is -2, the scale 10^4, and 115.8 rounds to 116, giving 0.0116. Zero has no
            // logarithm and keeps a scale of 1.
            const double scale =
                dn > 0.0 ? std::pow(10.0, 2 - std::floor(std::log10(dn))) : 1.0;
            appendField(line, std::isnan(dn) ? NAN : std::round(dn * scale) / scale);
        }
        // The flags come last and take no comma after them.
        text += line + pixelFlagNames(reading.flags) + "\n";
    }
    writeText(file, text, "the table of grains");
}

}  // namespace mavo
