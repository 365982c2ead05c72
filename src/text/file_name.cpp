// File names.
#include "text/file_name.h"

#include <cctype>
#include <cstddef>

namespace mavo {

// Both functions work on the text of the path alone, not on the file system. The extension test
// folds the path's letters but not the argument's, so `extension` must be given in lower case.
bool hasExtension(const std::string& path, const std::string& extension) {
    if (path.size() < extension.size()) {
        return false;
    }
    const std::size_t start = path.size() - extension.size();
    for (std::size_t i = 0; i < extension.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(path[start + i])) != extension[i]) {
            return false;
        }
    }
    return true;
}

std::string fileNameOf(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    const std::size_t slash = name.rfind('/');
    // A path made of slashes alone has shrunk to "/" by now and is returned whole, not as an empty
    // name.
    return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}

}  // namespace mavo
