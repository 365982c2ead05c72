// mavo-view's process-wide state.
#include "mavo_view/view_state.h"

namespace mavo {

// Defines the viewer's shared globals and reopens the photographs from the paths and options kept
// in viewedField, which openField() must have filled before reopenField() is called.
std::unique_ptr<ViewedField> viewedField;
ViewPlace viewPlace;
PhotoPreview photoPreview;
PhotoPreview mapPreview;
bool mapShown = false;
DraggedLine draggedLine;
ViewWidgets viewWidgets;
std::optional<double> markedRetardationNm;

OpenedPhotos reopenField(bool withPlate) {
    PhotoFiles files = photoFilesOf(viewedField->imagePaths, viewedField->values,
                                    withPlate ? viewedField->values.withPlate : std::nullopt);
    files.jpegsChecked = true;
    OpenedPhotos photos = openPhotos(files);
    // Reuses the white found at start instead of searching for it again.
    photos.white = viewedField->white;
    return photos;
}

}  // namespace mavo
