// mavo-view's built-in resource lines: every text, font and colour its window shows.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

constexpr int kViewFallbackResourceCount = 41;

// Resource-file lines closed by a null entry, as the toolkit's fallback list wants them.
extern String viewFallbackResources[kViewFallbackResourceCount + 1];

}  // namespace mavo
