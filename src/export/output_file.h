// Where the chart goes: standard output, or a file that appears whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace mavo {

// A file that could not be written; the message names it and says why.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "-" writes to standard output. Any other path: `write` fills a temporary file in the same
// folder, which then replaces `path` by rename, so a reader never sees half a file and a failure
// leaves nothing behind. Throws OutputError.
void writeOutput(const std::string& path, const std::function<void(std::FILE*)>& write);

}  // namespace mavo
