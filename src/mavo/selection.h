// The illuminants the user can choose. The choice itself, illuminantCode and observerCode, is part
// of the shared state (chart_state.h).
#pragma once

#include "mavo/chart_state.h"

namespace mavo {

// True for the eleven codes the setup dialog offers.
bool isOfferedIlluminant(int code);

}  // namespace mavo
