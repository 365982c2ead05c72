// What `mavo-chart lookup` prints: a line that says what was compared with what, then a table of
// the nearest retardations (or pairs of them, without and with the plate); and the warning that
// goes with the verdict.
#pragma once

#include <cstdio>

#include "cli/common_options.h"
#include "retardation/lookup_answer.h"

namespace mavo {

// What the lookup compared with: the light, the colours and the optics.
struct LookupSetting {
    Light light;
    ColourMode colours;
    OpticsChoice optics;
};

// Prints the answer to standard output and the verdict's warning, if any, to standard error. The
// writes to standard output are checked when it is closed; a failed warning throws OutputError.
void printLookup(const LookupQuestion& question, const LookupSetting& setting,
                 const LookupAnswer& answer);

}  // namespace mavo
