// The interference orders: the first ends at 551 nm, the second at 1102 nm, and so on, as the
// chart's order marks show them.
#pragma once

#include <cmath>

namespace mavo {

// The retardation at which each interference order ends: 551 nm, 1102 nm, ...
constexpr double kOrderSpacingNm = 551.0;

// The interference order of a retardation: 1 for 0 to 551 nm, 2 for 551 to 1102 nm, ...
inline int interferenceOrder(double retardationNm) {
    return static_cast<int>(std::floor(retardationNm / kOrderSpacingNm)) + 1;
}

}  // namespace mavo
