// Edit distance, shortenings and stems for "did you mean ...?".
#include "cli/nearest_word.h"

#include <algorithm>

namespace mavo {
namespace {

// Damerau-Levenshtein distance, restricted form (optimal string alignment): insertions,
// deletions, substitutions and swaps of two neighbours each count one.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of `a` and the first j of `b`. The extra
    // row and column stand for the empty beginning, which costs one edit per letter to reach.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap reaches two rows and two columns back, hence the guards and the whole table
            // being kept instead of one row. "ab" against "ba" costs 1 here, where substitutions
            // alone would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The letters of a word, without its leading dashes.
std::string lettersOf(const std::string& word) {
    // For an empty word or one of dashes only the search gives npos; the minimum turns that into
    // the word's length, so substr returns "" instead of throwing.
    return word.substr(std::min(word.find_first_not_of('-'), word.size()));
}

std::size_t commonStart(const std::string& a, const std::string& b) {
    // mismatch reads as many letters of `b` as the first range holds, so that range is cut to the
    // shorter word.
    const auto differ = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin());
    return static_cast<std::size_t>(differ.first - a.begin());
}

// The shortest stem taken as shared: four letters are too often chance ("max-t..." and
// "max-b...").
constexpr std::size_t kLeastStem = 5;

}  // namespace

std::string nearestWord(const std::string& typed, const std::vector<std::string>& known) {
    const std::string letters = lettersOf(typed);
    // A word of dashes alone begins every long option, so it says nothing about which one was
    // meant.
    if (!letters.empty()) {
        std::vector<std::string> begun;
        for (const std::string& word : known) {
            if (word.size() > typed.size() && word.compare(0, typed.size(), typed) == 0) {
                begun.push_back(word);
            }
        }
        // With two or more candidates none is picked here; the edit distance below decides.
        if (begun.size() == 1) {
            return begun.front();
        }
    }

    // The allowance counts letters without dashes, but the distance is taken on the whole words,
    // so a missing dash costs an edit too. Starting at allowed + 1 admits distances up to the
    // allowance, and the strict comparison keeps the earlier word of `known` on a tie.
    const std::size_t allowed = letters.size() <= 4 ? 1 : 2;
    std::string best;
    std::size_t bestDistance = allowed + 1;
    for (const std::string& word : known) {
        const std::size_t distance = editDistance(typed, word);
        if (distance < bestDistance) {
            best = word;
            bestDistance = distance;
        }
    }
    if (!best.empty()) {
        return best;
    }

    std::size_t bestStem = 0;
    for (const std::string& word : known) {
        const std::string other = lettersOf(word);
        const std::size_t stem = commonStart(letters, other);
        // "polariser" and "polars" share 5 letters: 10 exceeds both 9 and 6, so the stem counts.
        // With a tenth letter in the typed word, 10 > 10 would fail.
        if (stem >= kLeastStem && 2 * stem > letters.size() && 2 * stem > other.size() &&
            stem > bestStem) {
            best = word;
            bestStem = stem;
        }
    }
    return best;
}

std::string britishSpelling(const std::string& word) {
    std::string spelt = word;
    for (std::size_t at = spelt.find("color"); at != std::string::npos;
         at = spelt.find("color", at + 6)) {
        // The "u" goes in after "colo": in "--colors" the match is at 2 and the insertion at 6.
        // The search then resumes behind the six letters of "colour".
        spelt.insert(at + 4, "u");
    }
    return spelt;
}

}  // namespace mavo
