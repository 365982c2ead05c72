// The offered illuminants, top to bottom. The toggle of D68 is named "c" after its resources.
#include "colorimetry/illuminant_choices.h"

namespace mavo {

const std::array<IlluminantChoice, kIlluminantChoiceCount> illuminantChoices = {{
    {"eew", "eew", 2},
    {"d32", "d32", 11},
    {"d33", "d33", 12},
    {"d40", "d40", 7},
    {"d50", "d50", 5},
    {"d55", "d55", 13},
    {"d65", "d65", 1},
    {"c", "d68", 10},
    {"d73", "d73", 6},
    {"d95", "d95", 8},
    {"a", "a", 3},
}};

}  // namespace mavo
