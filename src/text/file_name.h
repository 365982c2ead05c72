// What a file's name says: its extension, which picks the format a command writes.
#pragma once

#include <string>

namespace mavo {

// Whether `path` ends in `extension` (".png"), in any case.
bool hasExtension(const std::string& path, const std::string& extension);

}  // namespace mavo
