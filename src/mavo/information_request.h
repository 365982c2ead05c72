// The two questions mavo answers without a display: its version and its usage.
#pragma once

#include <optional>

namespace mavo {

// When the first argument is --version, --help or -help, prints the answer on standard output
// and returns the exit status; otherwise returns nothing and the toolkit gets the command line.
std::optional<int> answerInformationRequest(int argc, char** argv);

}  // namespace mavo
