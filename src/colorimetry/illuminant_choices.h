// The eleven illuminants the program offers, one row each, in the order the setup dialog lists
// them. Everything that names an illuminant (the setup toggles and their labels, the selection,
// mavo-chart's --illuminant, its help and error texts) takes it from here.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mavo {

struct IlluminantChoice {
    const char* toggle;     // widget name of the setup toggle, and the key of its resources
    int code;               // illuminant code handed to the engine
    const char* shortName;  // mavo-chart's name for it, lower case: "d68", "a", "eew"
    const char* label;      // the toggle's label text
    bool isDefault;         // the one selected when the program starts
};

constexpr int kIlluminantChoiceCount = 11;

// The toggle of D68 is named "c" after its resources.
inline constexpr std::array<IlluminantChoice, kIlluminantChoiceCount> illuminantChoices = {{
    {"eew", 2, "eew", "Equal Energy Alignment White", false},
    {"d32", 11, "d32", "D32", false},
    {"d33", 12, "d33", "D33", false},
    {"d40", 7, "d40", "D40", false},
    {"d50", 5, "d50", "D50", false},
    {"d55", 13, "d55", "D55", false},
    {"d65", 1, "d65", "D65", false},
    {"c", 10, "d68", "D68", true},
    {"d73", 6, "d73", "D73", false},
    {"d95", 8, "d95", "D95", false},
    {"a", 3, "a", "CIE A", false},
}};

constexpr const IlluminantChoice& defaultIlluminant() {
    for (const IlluminantChoice& choice : illuminantChoices) {
        if (choice.isDefault) {
            return choice;
        }
    }
    return illuminantChoices[0];  // not reached: the static_assert below checks there is one
}
static_assert(defaultIlluminant().isDefault, "one illuminant is selected at start");

// The offered illuminant with this code, or null: 1 to 13 without 4 and 9.
constexpr const IlluminantChoice* offeredIlluminant(int code) {
    for (const IlluminantChoice& choice : illuminantChoices) {
        if (choice.code == code) {
            return &choice;
        }
    }
    return nullptr;
}

// The offered illuminant with this short name, in any case; null if there is none.
const IlluminantChoice* illuminantByShortName(std::string_view name);

// The short name of an illuminant code ("d68"), or "code N" for one that is not offered.
std::string illuminantShortName(int code);

// The short names as a list for a reader: "eew, d32, ... d95 or a".
std::string illuminantShortNameList();

}  // namespace mavo
