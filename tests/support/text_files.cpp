// Files and lines for the tests.
#include "support/text_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mavo::testing {

// Loads whole files in binary mode, so that bytes arrive unchanged, and cuts text into lines.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    // A final newline adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", "",
    // "b".
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

}  // namespace mavo::testing
