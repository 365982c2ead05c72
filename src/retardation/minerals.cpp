// The minerals' table read by name.
#include "retardation/minerals.h"

#include <algorithm>
#include <cctype>

namespace mavo {

// Looks minerals up in the constant table by a linear search on the lowered name, and lists the
// table's names.
std::optional<MineralBirefringence> mineralNamed(const std::string& name) {
    std::string lower = name;
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const MineralBirefringence& mineral : kMineralBirefringence) {
        if (lower == mineral.name) {
            return mineral;
        }
    }
    return std::nullopt;
}

std::vector<std::string> mineralNames() {
    std::vector<std::string> names;
    for (const MineralBirefringence& mineral : kMineralBirefringence) {
        names.push_back(mineral.name);
    }
    return names;
}

}  // namespace mavo
