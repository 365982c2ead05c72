// The failure of anything that writes the program's output.
#pragma once

#include <stdexcept>

namespace mavo {

// A file or stream that could not be written; the message names it and says why, in one line.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace mavo
