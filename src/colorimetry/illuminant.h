// The light the engine computes under: an illuminant by its code, whose tables spectral_tables.h
// holds, or one with a spectrum of its own (a CIE LED, or a lamp's table read from a file). A code
// converts to an Illuminant by itself, so a built-in illuminant is still handed over as its code.
#pragma once

#include <optional>
#include <string>

#include "colorimetry/spectral_tables.h"

namespace mavo {

struct Illuminant {
    Illuminant(int illuminantCode) : code(illuminantCode) {}  // every code is an illuminant

    int code;                             // an LED's code 14 to 22; 0 for a lamp
    std::optional<SpectralTable> power;   // an LED's or a lamp's own, at D65's luminance
    std::string lampName;                 // a lamp's name for a reader (its file's name)
};

// The illuminant of a code: an LED code (kFirstLedCode on) with its table from ledSpd, any other
// code as it is.
Illuminant illuminantOfCode(int code);

// A lamp of this relative power (any scale) and name, its power scaled by atD65Luminance. Throws
// std::invalid_argument for a power without luminance.
Illuminant lampIlluminant(const SpectralTable& power, const std::string& name);

// The table the chart weights with (illuminantTable of the code) and the CIE definition for the
// colours an eye sees (cieIlluminantTable); its own power for both when it has one. Null for a
// code without a table.
const SpectralTable* chartTableOf(const Illuminant& illuminant);
const SpectralTable* cieTableOf(const Illuminant& illuminant);

}  // namespace mavo
