// The illuminants the user can choose.
#include "mavo/selection.h"

#include "colorimetry/illuminant_choices.h"

namespace mavo {

bool isOfferedIlluminant(int code) {
    return offeredIlluminant(code) != nullptr;
}

}  // namespace mavo
