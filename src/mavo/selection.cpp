// The user's current choice of illuminant and observer.
#include "mavo/selection.h"

#include "colorimetry/illuminant_choices.h"

namespace mavo {

int illuminantCode = defaultIlluminant().code;
int observerCode = 1;

bool isOfferedIlluminant(int code) {
    return offeredIlluminant(code) != nullptr;
}

}  // namespace mavo
