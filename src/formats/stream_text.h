// Text into an open stream: every byte of it, or an exception. Every text format writes through it.
#pragma once

#include <cstdio>
#include <string>

namespace mavo {

// Writes `text` to `file`. Throws std::runtime_error, "cannot write <what>: <reason>", when the
// stream takes less than all of it; the stream's error flag then tells the caller why.
void writeText(std::FILE* file, const std::string& text, const std::string& what);

}  // namespace mavo
