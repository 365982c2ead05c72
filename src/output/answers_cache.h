// Tables of answers kept between runs in the user's cache folder ($XDG_CACHE_HOME/mavo, else
// ~/.cache/mavo), one file per digest of what decides the answers. A file is written whole or not
// at all (written beside, then renamed), so that runs at the same time never read half of one; it
// is checked as it is read, and one that is damaged or not such a table is not trusted. The folder
// is kept within kAnswersCacheBytes, the tables used least recently removed first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mavo {

// Some eight tables of the 2^24 keys of single colours.
constexpr std::uint64_t kAnswersCacheBytes = std::uint64_t{256} << 20;

// The folder, from XDG_CACHE_HOME, else HOME; nothing where neither is an absolute path.
std::optional<std::string> answersCacheFolder();

// What reading a kept table found.
struct KeptTable {
    std::vector<std::uint16_t> entries;  // empty where there was none to take
    std::string problem;                 // why a file there was not taken; empty where none was
};

// The table kept in `folder` under `digest`, of `entries` entries. Marks it used.
KeptTable readAnswersTable(const std::string& folder, std::uint64_t digest, std::size_t entries);

// Keeps `entries` in `folder` (made if missing, mode 0700) under `digest`, replacing what was
// kept there, then trims the folder. Gives what went wrong, or an empty text.
std::string keepAnswersTable(const std::string& folder, std::uint64_t digest,
                             const std::vector<std::uint16_t>& entries);

}  // namespace mavo
