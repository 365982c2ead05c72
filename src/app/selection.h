// The user's current choice of illuminant and observer, read by the chart action.
#pragma once

namespace mavo {

// Illuminant code of the toggle that is set; 10 (the "D68" toggle) until the user picks another.
extern int illuminantCode;
// Observer code handed to the engine: always the CIE 1931 2-degree observer.
extern int observerCode;

// True for the eleven codes the setup dialog offers: 1 to 13 without 4 and 9.
bool isOfferedIlluminant(int code);

}  // namespace mavo
