// The outputs of a command line checked against each other and against its inputs before any
// work: no output may replace another, or an input.
#pragma once

#include <string>
#include <vector>

namespace mavo {

// A file a run reads or writes, and the words that name it in a refusal ("--output", "the image").
struct NamedFile {
    std::string what;
    std::string path;
};

// Refuses two outputs that lead to one file and an output that leads to an input, through any
// links: the one would replace the other. Throws UsageError.
void refuseClashingFiles(const std::vector<NamedFile>& outputs,
                         const std::vector<NamedFile>& inputs);

}  // namespace mavo
