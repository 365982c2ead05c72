// mavo-view's process-wide state, the one place of it: the field shown and how its pixels are
// answered, the pictures the photograph area draws (the photograph, the map over it), the view's
// zoom and pan, and the widgets.
#pragma once

#include <X11/Intrinsic.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/map_options.h"
#include "imaging/opened_photos.h"
#include "imaging/photo_preview.h"
#include "michel_levy/michel_levy_chart.h"
#include "retardation/photo_charts.h"

namespace mavo {

// The field as the command line gave it and as it was found at start.
struct ViewedField {
    MapFieldValues values;
    std::vector<std::string> imagePaths;
    PhotoCharts charts;
    PhotoCharts profileCharts;  // a line's, as profile asks for them: single colours, no plate
    std::optional<Vector3> white;  // the open field's light, given or estimated once at start
    int width = 0;                 // the photograph's pixels
    int height = 0;
    std::unique_ptr<MapAnswers> answers;
    std::unique_ptr<MapAnswers> seriesAlone;  // a stage series with the plate: its pixels unpaired
    // The Michel-Levy chart of the same light and microscope, as michel-levy draws it.
    MichelLevyChart stripChart;
    std::vector<ChartRow> stripRows;
};
extern std::unique_ptr<ViewedField> viewedField;

// The photographs of the field opened once more: a photograph streams top to bottom once, so
// each reading of its pixels opens it again (its JPEG data checked already at start). Without
// `withPlate`, the field with the plate is left out.
OpenedPhotos reopenField(bool withPlate = true);

// Where the photograph lies in its area: `zoom` screen pixels per photograph pixel, and the
// photograph's point (in its pixels) at the area's top left.
struct ViewPlace {
    double zoom = 1.0;
    double left = 0.0;
    double top = 0.0;
    bool fitted = false;  // placed to fit the area once it had its size
};
extern ViewPlace viewPlace;

// The photograph reduced for the screen, and the map's false colours at the same size (empty
// until the map has been computed); whether the map is shown over the photograph.
extern PhotoPreview photoPreview;
extern PhotoPreview mapPreview;
extern bool mapShown;

// A line dragged across the photograph (its ends in photograph pixels), drawn while it is shown.
struct DraggedLine {
    bool shown = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
extern DraggedLine draggedLine;

// The answer panel's value labels, in the order of the panel's rows.
enum PanelRow { kPixelRow, kColourRow, kRetardationRow, kOrderRow, kOtherRow, kFlagsRow,
                kBirefringenceRow, kPanelRows };

struct ViewWidgets {
    Widget shell = nullptr;
    Widget photo = nullptr;    // the drawing area of the photograph
    Widget legend = nullptr;   // the map's legend, under the photograph while the map is shown
    Widget status = nullptr;   // a line of what is going on: hints, the map's progress
    std::array<Widget, kPanelRows> values{};
    Widget swatch = nullptr;   // the clicked pixel's colour
    Widget strip = nullptr;    // the Michel-Levy chart, the answer marked
    Widget plot = nullptr;     // the profile of the last line dragged
};
extern ViewWidgets viewWidgets;

// The answer last marked on the Michel-Levy strip (retardation in nm), none before a click.
extern std::optional<double> markedRetardationNm;

}  // namespace mavo
