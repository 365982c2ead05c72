// Lookups in the table of offered illuminants.
#include "colorimetry/illuminant_choices.h"

#include <cctype>

namespace mavo {

const IlluminantChoice* illuminantByShortName(std::string_view name) {
    for (const IlluminantChoice& choice : illuminantChoices) {
        const std::string_view shortName = choice.shortName;
        bool same = name.size() == shortName.size();
        for (std::size_t i = 0; same && i < name.size(); ++i) {
            same = std::tolower(static_cast<unsigned char>(name[i])) == shortName[i];
        }
        if (same) {
            return &choice;
        }
    }
    return nullptr;
}

std::string illuminantShortName(int code) {
    const IlluminantChoice* choice = offeredIlluminant(code);
    return choice != nullptr ? choice->shortName : "code " + std::to_string(code);
}

std::string illuminantShortNameList() {
    std::string list;
    for (int i = 0; i < kIlluminantChoiceCount; ++i) {
        if (i > 0) {
            list += i + 1 == kIlluminantChoiceCount ? " or " : ", ";
        }
        list += illuminantChoices[i].shortName;
    }
    return list;
}

}  // namespace mavo
