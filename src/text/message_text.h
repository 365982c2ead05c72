// Text from the command line or the file system, made safe to show in a one-line message.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace mavo {

// How many columns an argument quoted in a message may take before it is cut.
constexpr std::size_t kShownArgumentColumns = 64;

// `text` as it may appear on a terminal: control characters, invalid UTF-8 and the invisible
// characters that move or break lines become escapes (\n, \t, \x1b, \u2028, ...); everything else,
// other scripts included, stays as it is.
std::string printableText(const std::string& text);

// The number of characters of `text` when it is valid UTF-8; nothing when it is not.
std::optional<std::size_t> utf8CharacterCount(const std::string& text);

// Writes printableText(text) to `out` without allocating, for reports made when memory ran out.
void writePrintable(std::FILE* out, const char* text);

// An argument as a message quotes it: printable, in single quotes, and cut after
// kShownArgumentColumns columns with "..." so that a huge argument gives a short message.
std::string quotedArgument(const std::string& argument);

}  // namespace mavo
