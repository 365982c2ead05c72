// The common rock-forming minerals and their largest birefringence (nγ − nα, or |ne − no| for a
// uniaxial mineral), by name: what a section's thickness is fitted with, and what bounds the
// retardations a grain of a named mineral can show.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mavo {

struct MineralBirefringence {
    const char* name;           // lower case, as given on a command line
    double largestBirefringence;
};

// Values of the common compositions as the standard tables give them (W. D. Nesse, Introduction
// to Optical Mineralogy, 4th ed., Oxford University Press, 2013; W. A. Deer, R. A. Howie and
// J. Zussman, An Introduction to the Rock-Forming Minerals, 3rd ed., Mineralogical Society,
// 2013): where a solid solution spans a range, a value near the middle of the common members
// (plagioclase of andesine to labradorite, forsteritic olivine, common hornblende, Mg-rich
// biotite). Columns: name, largest birefringence.
constexpr std::array<MineralBirefringence, 20> kMineralBirefringence = {{
    {"quartz", 0.009},
    {"plagioclase", 0.010},
    {"orthoclase", 0.007},
    {"microcline", 0.007},
    {"sanidine", 0.006},
    {"nepheline", 0.004},
    {"olivine", 0.035},
    {"orthopyroxene", 0.010},
    {"augite", 0.024},
    {"diopside", 0.028},
    {"hornblende", 0.022},
    {"muscovite", 0.040},
    {"biotite", 0.050},
    {"chlorite", 0.005},
    {"calcite", 0.172},
    {"dolomite", 0.179},
    {"garnet", 0.0},
    {"kyanite", 0.016},
    {"epidote", 0.035},
    {"zircon", 0.060},
}};
static_assert(kMineralBirefringence.size() == 20, "one row per mineral");

// The mineral of that name, in any case ("Quartz", "QUARTZ"); none for a name not in the table.
std::optional<MineralBirefringence> mineralNamed(const std::string& name);

// The names, in the table's order.
std::vector<std::string> mineralNames();

}  // namespace mavo
