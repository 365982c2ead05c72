// A command line that cannot be carried out.
#pragma once

#include <stdexcept>

namespace mavo {

// The message says what is wrong in one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace mavo
