// The user's current choice of illuminant and observer, read by the chart action.
#pragma once

namespace mavo {

// Illuminant code of the toggle that is set; the default one's (10, "D68") until the user picks
// another.
extern int illuminantCode;
// Observer code handed to the engine: always the CIE 1931 2-degree observer.
extern int observerCode;

// True for the eleven codes the setup dialog offers.
bool isOfferedIlluminant(int code);

}  // namespace mavo
