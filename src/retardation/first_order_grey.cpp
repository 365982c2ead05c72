// A grey of the first order answered by its brightness.
#include "retardation/first_order_grey.h"

#include <cmath>

#include "colorimetry/colour_difference.h"
#include "retardation/interference_order.h"

namespace mavo {

double greyChromaLimit(double lightness) {
    return kGreyChroma * (lightness + 16.0) / 116.0;
}

int firstOrderWhiteRow(const ComparedRows& rows) {
    // The brightest row of the first order: rows rounded to 8 bits wobble on the way up.
    int white = -1;
    for (std::size_t row = 0; row < rows.luminance.size(); ++row) {
        if (interferenceOrder(rows.retardationNm[row]) == 1 &&
            (white < 0 || rows.luminance[row] > rows.luminance[white])) {
            white = static_cast<int>(row);
        }
    }
    return white;
}

int firstOrderGreyRow(int searchedRow, const Vector3& colourLinear, const ComparedRows& rows,
                      const LookupLimits& limits) {
    if (searchedRow < 0 || interferenceOrder(rows.retardationNm[searchedRow]) == 1) {
        return -1;
    }
    const Lab colour = labFromLinearSrgb(colourLinear);
    if (std::hypot(colour.a, colour.b) > greyChromaLimit(colour.l)) {
        return -1;
    }
    const int white = firstOrderWhiteRow(rows);
    const double luminance = luminanceOfLinearSrgb(colourLinear);
    for (int row = 0; row <= white; ++row) {
        if (rows.luminance[row] >= luminance && limits.admits(rows.retardationNm[row])) {
            return row;
        }
    }
    return -1;
}

PixelAnswer firstOrderGreyAnswer(PixelAnswer searched, const ComparedRows& rows,
                                 const LookupLimits& limits, const Vector3& colourLinear) {
    const int grey = firstOrderGreyRow(searched.row, colourLinear, rows, limits);
    if (grey < 0) {
        return searched;
    }
    PixelAnswer answer = searched;
    answer.otherRow = searched.row;
    answer.otherDistance = searched.distance;
    answer.flags |= kAmbiguousPixel;
    answer.row = grey;
    answer.distance = static_cast<float>(rowDistance(labFromLinearSrgb(colourLinear),
                                                     luminanceOfLinearSrgb(colourLinear), rows,
                                                     static_cast<std::size_t>(grey), limits,
                                                     Comparison::dimmed));
    answer.flags |= kLowerBoundPixel;
    return answer;
}

}  // namespace mavo
