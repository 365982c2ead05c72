// The word a user most likely meant: for "did you mean ...?" after a misspelt command or option,
// and the US spellings the program reads as its own.
#pragma once

#include <string>
#include <vector>

namespace mavo {

// The word of `known` that `typed` most likely means, or "" when none is near enough:
//  - the only word that `typed` begins ("--out" for "--output"): a shortening is suggested, never
//    taken, since a later option could make it ambiguous;
//  - else the nearest by edit distance (one letter added, dropped, changed, or two neighbours
//    swapped) if it is a slip of the keyboard: at most one edit in a short word, two in a longer;
//  - else a word that shares a stem with it, the same first five letters or more that make most
//    of each word ("--polariser" for "--polars").
// Leading dashes are no part of a word's letters.
std::string nearestWord(const std::string& typed, const std::vector<std::string>& known);

// `word` with the US spelling "color" turned into the program's "colour": "color" is the command
// colour, "--colors" the option --colours.
std::string britishSpelling(const std::string& word);

}  // namespace mavo
