// The built-in resource lines: every text, font and colour the two windows show.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

constexpr int kFallbackResourceCount = 50;

// Resource-file lines closed by a null entry, as the toolkit's fallback list wants them.
extern String fallbackResources[kFallbackResourceCount + 1];

}  // namespace mavo
