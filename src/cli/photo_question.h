// What map, profile and mavo-view share when they run: the charts and question their values ask for,
// and the lines that tell how a photograph's colours were compared.
#pragma once

#include <string>

#include "cli/photo_options.h"
#include "imaging/opened_photos.h"
#include "retardation/photo_charts.h"

namespace mavo {

// Reads the --calibration file, if one is given, into `values`: its tone curve as the level
// curve, its illuminant as the light, the calibration for chartsAsked. Throws UsageError for
// options it cannot go with (--camera, --linear, --colours, --lamp, another --illuminant),
// std::runtime_error for a file that is no calibration.
void readCalibration(PhotoValues& values);

// The charts a photograph is compared with, and the question: the srgb colours unless --colours
// says otherwise, through the --camera's channels where given. Throws UsageError for values that
// do not go together, std::runtime_error for a camera file that cannot be read.
PhotoCharts chartsAsked(const PhotoValues& values, bool pairs);

// Says on standard error what was noticed of the photographs: an alpha band dropped, a picture
// that cannot have been taken between crossed polars. At the end of a run that succeeded, so that
// a failure's line stands alone.
void notePhotographs(const OpenedPhotos& photos);

// One line that says how the colours were compared, for the summary; a second with the open
// field's levels when they were estimated.
std::string comparisonLine(const PhotoValues& values, const MapQuestion& question,
                           const OpenedPhotos& photos);

}  // namespace mavo
