// The eleven illuminants the program offers, one row each, in the order the setup dialog lists
// them, and the CIE's typical LEDs that mavo-chart offers beside them. Everything that names an
// illuminant (the setup toggles and their labels, the selection, mavo-chart's --illuminant, its
// help and error texts, the name of a chart's light) takes it from here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "colorimetry/illuminant.h"
#include "colorimetry/spectral_tables.h"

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

// The CIE's illuminants of typical LED lamps, offered by mavo-chart only (the setup dialog keeps
// the eleven): no toggle, never the default, in the order of their codes 14 to 22.
inline constexpr std::array<IlluminantChoice, kLedIlluminantCount> ledIlluminantChoices = {{
    {nullptr, kFirstLedCode + 0, "led-b1", "LED-B1", false},
    {nullptr, kFirstLedCode + 1, "led-b2", "LED-B2", false},
    {nullptr, kFirstLedCode + 2, "led-b3", "LED-B3", false},
    {nullptr, kFirstLedCode + 3, "led-b4", "LED-B4", false},
    {nullptr, kFirstLedCode + 4, "led-b5", "LED-B5", false},
    {nullptr, kFirstLedCode + 5, "led-bh1", "LED-BH1", false},
    {nullptr, kFirstLedCode + 6, "led-rgb1", "LED-RGB1", false},
    {nullptr, kFirstLedCode + 7, "led-v1", "LED-V1", false},
    {nullptr, kFirstLedCode + 8, "led-v2", "LED-V2", false},
}};

// The offered illuminant with this code, or null: 1 to 13 without 4 and 9.
constexpr const IlluminantChoice* offeredIlluminant(int code) {
    for (const IlluminantChoice& choice : illuminantChoices) {
        if (choice.code == code) {
            return &choice;
        }
    }
    return nullptr;
}

// The offered illuminant or LED with this short name, in any case; null if there is none.
const IlluminantChoice* illuminantByShortName(std::string_view name);

// The short name of an illuminant code ("d68", "led-b1"), or "code N" for one that is not offered;
// a lamp's own name.
std::string illuminantShortName(int code);
std::string illuminantShortName(const Illuminant& illuminant);

// The short names as a list for a reader: "eew, d32, ... d95 or a".
std::string illuminantShortNameList();
// The LEDs' short names the same way: "led-b1, led-b2, ... led-v1 or led-v2".
std::string ledShortNameList();

}  // namespace mavo
