// A grey of the first order answered by its brightness.
#include "retardation/first_order_grey.h"

#include "colorimetry/colour_difference.h"
#include "retardation/interference_order.h"

namespace mavo {

// Works out the colour's CIELAB for callers that lack it; a search that already holds it calls the
// overload below directly.
PixelAnswer firstOrderGreyAnswer(PixelAnswer searched, const ComparedRows& rows,
                                 const LookupLimits& limits, ChartGreys greys,
                                 const Vector3& colourLinear) {
    return firstOrderGreyAnswer(searched, rows, limits, greys, colourLinear,
                                labFromLinearSrgb(colourLinear));
}

PixelAnswer firstOrderGreyAnswer(PixelAnswer searched, const ComparedRows& rows,
                                 const LookupLimits& limits, ChartGreys greys,
                                 const Vector3& colourLinear, const Lab& colourLab) {
    // Must be negative where the search found no row, since the order test below indexes by
    // searched.row.
    const int grey = firstOrderGreyRow(searched.row, colourLinear, colourLab, rows, limits, greys);
    if (grey < 0) {
        return searched;
    }
    PixelAnswer answer = searched;
    // A searched row at 700 nm is of order 2 and becomes the other candidate; one at 300 nm is of
    // order 1, so the search's own other candidate stays.
    if (interferenceOrder(rows.retardationNm[searched.row]) != 1) {
        answer.otherRow = searched.row;
        answer.otherDistance = searched.distance;
        answer.flags |= kAmbiguousPixel;
    }
    answer.row = grey;
    // Measured anew, as the searched distance belongs to the row just replaced.
    answer.distance =
        static_cast<float>(rowDistance(colourLab, luminanceOfLinearSrgb(colourLinear), rows,
                                       static_cast<std::size_t>(grey), limits, Comparison::dimmed));
    answer.flags |= kLowerBoundPixel;
    return answer;
}

}  // namespace mavo
