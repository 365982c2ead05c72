// What a file's name says: its extension, which picks the format a command writes, and the name
// itself without its folders.
#pragma once

#include <string>

namespace mavo {

// Whether `path` ends in `extension` (".png"), in any case.
bool hasExtension(const std::string& path, const std::string& extension);

// The last part of `path` ("lamps/halogen.csv" -> "halogen.csv"), the way a reader names a file.
std::string fileNameOf(const std::string& path);

}  // namespace mavo
