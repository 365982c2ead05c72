// The word a user most likely meant: for "did you mean ...?" after a misspelt command or option.
#pragma once

#include <string>
#include <vector>

namespace mavo {

// The word of `known` nearest to `typed` by edit distance (one letter added, dropped, changed, or
// two neighbours swapped), if it is near enough to be a slip of the keyboard: at most one edit in
// a short word, two in a longer one. "" when none is.
std::string nearestWord(const std::string& typed, const std::vector<std::string>& known);

}  // namespace mavo
