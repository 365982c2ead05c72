// Waiting for a name to appear in a folder, through the inotify descriptor that watches it: how a
// test catches a program at the moment it creates or renames a file.
#pragma once

#include <functional>
#include <string>

namespace mavo::testing {

// Waits up to `seconds` for an event of the folder `watch` watches whose file name `fits`;
// returns whether one came.
bool waitForName(int watch, const std::function<bool(const std::string&)>& fits, double seconds);

}  // namespace mavo::testing
