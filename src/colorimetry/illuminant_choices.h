// The eleven illuminants the program offers, in the order the setup dialog lists them: the name
// of each setup toggle, the short name of its label (which mavo-chart's --illuminant takes) and
// the illuminant code handed to the engine.
#pragma once

#include <array>

namespace mavo {

struct IlluminantChoice {
    const char* toggle;     // widget name of the setup toggle
    const char* shortName;  // its label in lower case, without spaces: "d68", "a", "eew"
    int code;
};

constexpr int kIlluminantChoiceCount = 11;
extern const std::array<IlluminantChoice, kIlluminantChoiceCount> illuminantChoices;

}  // namespace mavo
