// Outputs that would replace each other or an input, refused.
#include "cli/clashing_files.h"

#include "cli/usage_error.h"
#include "output/output_file.h"
#include "text/message_text.h"

namespace mavo {

// Compares each output with the outputs before it and then with every input, and throws at the
// first pair that leads to one file. Nothing is opened for writing here, so a caller that checks
// first loses no file to a refusal.
void refuseClashingFiles(const std::vector<NamedFile>& outputs,
                         const std::vector<NamedFile>& inputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Stopping below i takes each pair once and keeps an output from being compared with
        // itself.
        for (std::size_t k = 0; k < i; ++k) {
            if (leadToOneFile(outputs[i].path, outputs[k].path)) {
                throw UsageError(outputs[i].what + " " + quotedArgument(outputs[i].path) +
                                 " is the file of " + outputs[k].what +
                                 ": give each output a file of its own");
            }
        }
        for (const NamedFile& input : inputs) {
            if (leadToOneFile(outputs[i].path, input.path)) {
                throw UsageError(outputs[i].what + " " + quotedArgument(outputs[i].path) +
                                 " is " + input.what + ": an output must not replace an input");
            }
        }
    }
}

}  // namespace mavo
