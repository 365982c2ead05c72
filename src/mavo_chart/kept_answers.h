// The answers of a map's single colours kept between runs: taken from the user's cache folder
// before the map, the new ones kept there after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "retardation/map_answers.h"

namespace mavo {

class KeptAnswers {
public:
    // Takes what is kept for `answers` (single colours only; pairs are not kept), unless `use` is
    // false or there is no cache folder. A kept table that cannot be trusted is warned of and left
    // to be written again.
    KeptAnswers(MapAnswers& answers, bool use);
    // A map keeps its answers when it searched this many colours or more: fewer are searched
    // again sooner than a table of all 2^24 keys is written.
    static constexpr std::size_t kWorthKeeping = std::size_t{1} << 16;
    // Keeps the answers if at least `leastSearched` colours (and any) were searched anew; a
    // failure is warned of, not fatal.
    void keep(std::size_t leastSearched = kWorthKeeping) const;

private:
    MapAnswers& answers_;
    std::optional<std::string> folder_;
    std::uint64_t digest_ = 0;
};

}  // namespace mavo
