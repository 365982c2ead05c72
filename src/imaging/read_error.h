// The failure to read an input file.
#pragma once

#include <stdexcept>

namespace mavo {

// A photograph that could not be read (a truncated or corrupt file): the message names it. It is
// the input's fault even where it shows while an output is written, and is reported as such.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace mavo
