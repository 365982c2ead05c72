// The two standard observers by the names a user gives them: the field of view in degrees.
#pragma once

#include <array>
#include <string_view>

namespace mavo {

struct ObserverChoice {
    int code;             // observer code handed to the engine
    const char* degrees;  // "2" or "10", as mavo-chart's --observer takes it
    const char* name;     // "2-degree", as messages and reports name it
};

inline constexpr std::array<ObserverChoice, 2> observerChoices = {{
    {1, "2", "2-degree"},    // CIE 1931
    {2, "10", "10-degree"},  // CIE 1964
}};

// The observer of that field of view ("2", "10"); null for any other text.
constexpr const ObserverChoice* observerByDegrees(std::string_view degrees) {
    for (const ObserverChoice& choice : observerChoices) {
        if (degrees == choice.degrees) {
            return &choice;
        }
    }
    return nullptr;
}

// The name of an observer code: "2-degree" or "10-degree" (code 1 for anything unknown).
constexpr const char* observerName(int code) {
    return code == observerChoices[1].code ? observerChoices[1].name : observerChoices[0].name;
}

}  // namespace mavo
