// Words for the optics.
#include "text/optics_text.h"

#include "text/number_text.h"

namespace mavo {

// Builds the phrase from left to right, each part after the first bringing its own leading comma,
// so that an absent plate or dispersion leaves no stray punctuation. All numbers go through
// numberText.
std::string degreesText(double degrees) { return numberText(degrees) + "°"; }

// Only the plus is added here; a minus comes with the number, and 0 stays unsigned.
std::string signedNmText(double nm) { return (nm > 0.0 ? "+" : "") + numberText(nm) + " nm"; }

std::string opticsText(const Microscope& microscope, const std::string& dispersionName) {
    // Circular polars are described without grain angle or plate, even if those are set.
    if (microscope.circular) {
        return "crossed circular polars" + (dispersionName.empty() ? "" : ", " + dispersionName);
    }
    // Only exact values get a name: 89.5 reads "analyser at 89.5°".
    std::string text = microscope.analyserDeg == 90.0  ? "crossed polars"
                       : microscope.analyserDeg == 0.0 ? "parallel polars"
                                                       : "analyser at " +
                                                             degreesText(microscope.analyserDeg);
    text += ", grain at " + degreesText(microscope.azimuthDeg);
    if (microscope.plateNm != 0.0) {
        text += ", " + signedNmText(microscope.plateNm) + " plate";
    }
    if (!dispersionName.empty()) {
        text += ", " + dispersionName;
    }
    return text;
}

}  // namespace mavo
