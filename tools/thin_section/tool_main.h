// The frame of the section's programs: libvips started and stopped, the words after the
// program's name handed to `run`, and a refusal or a fault told in one line after the name
// (status 2 for a command line refused, 1 for a fault).
#pragma once

#include <string>
#include <vector>

namespace mavo {

int toolMain(const char* name, int argc, char* argv[],
             int (*run)(const std::vector<std::string>& words));

}  // namespace mavo
