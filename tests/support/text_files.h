// Reading what a program wrote: a whole file, and text cut into lines.
#pragma once

#include <string>
#include <vector>

namespace mavo::testing {

// The bytes of a file; throws std::runtime_error if it cannot be read.
std::string readFile(const std::string& path);
// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

}  // namespace mavo::testing
