// Lookups in the table of offered illuminants.
#include "colorimetry/illuminant_choices.h"

#include <cctype>

namespace mavo {

namespace {

template <std::size_t Count>
const IlluminantChoice* choiceNamed(const std::array<IlluminantChoice, Count>& choices,
                                    std::string_view name) {
    for (const IlluminantChoice& choice : choices) {
        const std::string_view shortName = choice.shortName;
        // The lengths are compared first, so the loop stays inside both names and "d6" does not
        // match "d65".
        bool same = name.size() == shortName.size();
        for (std::size_t i = 0; same && i < name.size(); ++i) {
            // Only the given name is lowered, so the short names in the tables must be lower case
            // to be found. The cast is needed because std::tolower is undefined for negative char
            // values.
            same = std::tolower(static_cast<unsigned char>(name[i])) == shortName[i];
        }
        if (same) {
            return &choice;
        }
    }
    return nullptr;
}

template <std::size_t Count>
std::string shortNameList(const std::array<IlluminantChoice, Count>& choices) {
    std::string list;
    for (std::size_t i = 0; i < Count; ++i) {
        if (i > 0) {
            // The last name is joined with "or", the ones before it with commas: a, b and c give
            // "a, b or c".
            list += i + 1 == Count ? " or " : ", ";
        }
        list += choices[i].shortName;
    }
    return list;
}

}  // namespace

const IlluminantChoice* illuminantByShortName(std::string_view name) {
    // The LEDs are searched only when none of the eleven setup illuminants matches.
    const IlluminantChoice* choice = choiceNamed(illuminantChoices, name);
    return choice != nullptr ? choice : choiceNamed(ledIlluminantChoices, name);
}

std::string illuminantShortName(int code) {
    const IlluminantChoice* choice = offeredIlluminant(code);
    if (choice != nullptr) {
        return choice->shortName;
    }
    for (const IlluminantChoice& led : ledIlluminantChoices) {
        if (led.code == code) {
            return led.shortName;
        }
    }
    // Reached by codes in neither table, such as 4 or 9: "code 4".
    return "code " + std::to_string(code);
}

std::string illuminantShortName(const Illuminant& illuminant) {
    // An empty lamp name marks an illuminant known by its code, so a lamp given no name shows as
    // "code 0".
    return illuminant.lampName.empty() ? illuminantShortName(illuminant.code) : illuminant.lampName;
}

std::string illuminantShortNameList() { return shortNameList(illuminantChoices); }

std::string ledShortNameList() { return shortNameList(ledIlluminantChoices); }

}  // namespace mavo
