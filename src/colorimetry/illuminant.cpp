// The LEDs and a lamp as illuminants, and the tables of either kind.
#include "colorimetry/illuminant.h"

namespace mavo {

Illuminant illuminantOfCode(int code) {
    Illuminant illuminant(code);
    const int led = code - kFirstLedCode;
    // Code 14 takes row 0 and code 22 row 8. Any other code leaves the power empty, which sends
    // chartTableOf and cieTableOf to the tables by code.
    if (led >= 0 && led < kLedIlluminantCount) {
        illuminant.power = ledSpd[led];
    }
    return illuminant;
}

Illuminant lampIlluminant(const SpectralTable& power, const std::string& name) {
    Illuminant lamp(0);
    lamp.power = atD65Luminance(power);
    lamp.lampName = name;
    return lamp;
}

const SpectralTable* chartTableOf(const Illuminant& illuminant) {
    // An own power is returned as a pointer into the illuminant, which must therefore outlive its
    // use.
    return illuminant.power ? &*illuminant.power : illuminantTable(illuminant.code);
}

const SpectralTable* cieTableOf(const Illuminant& illuminant) {
    return illuminant.power ? &*illuminant.power : cieIlluminantTable(illuminant.code);
}

}  // namespace mavo
