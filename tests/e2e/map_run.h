// Running mavo-chart map and profile on the tests' photographs and reading what they answer.
#pragma once

#include <string>
#include <vector>

#include "e2e/chart_run.h"
#include "e2e/photo_fields.h"

namespace mavo::testing {

// The chart the tests photograph through: srgb colours under D65, 2° observer, as the command
// line "--illuminant d65" asks for.
constexpr const char* kTestIlluminant = "d65";
const std::vector<ChartRow>& testRows(double plateNm = 0.0);

// A small ramp of retardations (64 x 48 pixels, 100 to 1500 nm) photographed through the test
// chart without noise: a photograph for runs about what comes beside it.
void writeNoiselessRamp(const std::string& path);

// One pixel of a map's CSV.
struct MappedPixel {
    int x = 0;
    int y = 0;
    double nm = 0.0;  // NaN without an answer
    int order = 0;    // 0 without an answer
    double distance = 0.0;
    double otherNm = 0.0;  // the nearest of another order; NaN for none
    double otherDistance = 0.0;
    std::string plate;  // with the plate photograph: "add", "sub", or "" without an answer
    double extinctionDeg = 0.0;  // of a stage series; NaN where none, or for one photograph
    std::string flags;
};
std::vector<MappedPixel> readMapCsv(const std::string& text);

// How far a map's answers are from the field's truth.
struct MapErrors {
    std::size_t answered = 0;
    double medianNm = 0.0;          // of |answer - truth| over the answered pixels
    double grossShare = 0.0;        // share of the answered pixels wrong by more than 100 nm
    std::size_t grossUnflagged = 0; // of those, the ones not flagged ambiguous
};
MapErrors mapErrors(const Field& field, const std::vector<MappedPixel>& pixels);

// The number after `label` in a summary ("answered 123 (...)" for "answered ").
double summaryNumber(const std::string& summary, const std::string& label);

// Each pixel of a map's float TIFF (`values`, `width` a row) against its CSV line: NaN where the
// line's `column` is empty, else the same number (the retardation by default). Gives the number
// of pixels with a number.
std::size_t expectTiffAsCsv(const std::vector<float>& values, int width,
                            const std::vector<MappedPixel>& pixels,
                            double MappedPixel::*column = &MappedPixel::nm);

}  // namespace mavo::testing
