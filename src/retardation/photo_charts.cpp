// The charts of a photograph and the comparison its pixels are answered by.
#include "retardation/photo_charts.h"

namespace mavo {

Comparison photoComparison(Comparison asked, bool circular, bool stageSeries, bool pairs) {
    if ((circular || (stageSeries && !pairs)) && asked == Comparison::dimmed) {
        // Circular polars show every grain at its brightest: no row is dimmed.
        // A stage series' fit has undimmed each colour already: it is the grain's on the diagonal,
        // so it is compared as it is. Dimming it once more lets a bright colour of a higher order
        // pass for a dimmed lower one: on simulated sections of 150 grains (four angles, the open
        // field, eye rendering, noise 2-3, JPEG, vignette) the dimmed comparison put 93-98 % of the
        // grains above 50 nm within max(25 nm, 8 %), as they are 99-100 %. The plate photograph
        // is taken at the first angle, where the grain may be dimmed: a pair keeps the dimmed
        // comparison (70-78 % of 95 grains, as they are 64-68 %).
        return Comparison::asTheyAre;
    }
    return asked;
}

PhotoCharts photoCharts(const RowsOfOptics& rowsOf, Optics optics, bool pairs,
                        const MapQuestion& question) {
    PhotoCharts charts{{}, std::nullopt, question, std::nullopt};
    if (pairs) {
        charts.plate = plateCharts(rowsOf, optics);
        optics.microscope.plateNm = 0.0;  // the image itself is taken without the plate
    }
    charts.rows = rowsOf(optics);
    return charts;
}

}  // namespace mavo
