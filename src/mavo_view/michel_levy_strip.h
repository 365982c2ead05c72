// The Michel-Levy chart beside the answer panel, as michel-levy draws it, the last answer marked
// on the section's thickness.
#pragma once

namespace mavo {

void paintStrip();

}  // namespace mavo
