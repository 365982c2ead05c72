// The charts a photograph's pixels are compared with, and the question they are answered by: the
// rows of the microscope's optics, and for a pair taken without and with the plate, the plate's
// charts and the image's rows without it.
#pragma once

#include <optional>
#include <vector>

#include "retardation/chart_rows.h"
#include "retardation/lookup_answer.h"
#include "retardation/map_answers.h"

namespace mavo {

struct PhotoCharts {
    std::vector<ChartRow> rows;
    std::optional<PlateCharts> plate;
    MapQuestion question;
    // For a stage series with the plate photograph, the question its pixels that are not paired
    // with the plate are answered by (single colours of `rows`); none otherwise.
    std::optional<MapQuestion> seriesAlone;
};

// The comparison a photograph is answered by when `asked` was asked for: a dimmed comparison
// becomes one as they are where no grain can be dimmed (circular polars) or where a stage series'
// fit has undimmed each colour already (not for a pair with the plate, taken at one angle).
Comparison photoComparison(Comparison asked, bool circular, bool stageSeries, bool pairs);

// The charts of `optics`, each computed by `rowsOf`, answered by `question`: for `pairs`, the
// plate's charts too, and the image's rows taken without the plate. Throws what `rowsOf` throws.
PhotoCharts photoCharts(const RowsOfOptics& rowsOf, Optics optics, bool pairs,
                        const MapQuestion& question);

}  // namespace mavo
