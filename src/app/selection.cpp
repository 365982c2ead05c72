// The user's current choice of illuminant and observer.
#include "app/selection.h"

namespace mavo {

int illuminantCode = 10;
int observerCode = 1;

bool isOfferedIlluminant(int code) {
    return code >= 1 && code <= 13 && code != 4 && code != 9;
}

}  // namespace mavo
