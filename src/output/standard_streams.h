// Standard output as the place where help, lookup and CSV go: every write checked.
#pragma once

#include <string>

namespace mavo {

// Call first in main. Ignores SIGPIPE, so that a reader that went away is an error to report
// rather than a silent death; and gives a closed standard descriptor a stand-in that fails every
// write, so that no file opened later takes its number and the output meant for it.
void prepareStandardStreams();

// Flushes standard output; throws OutputError if anything written to it so far was lost.
void flushStandardOutput();

// A warning on standard error, "mavo-chart: warning: TEXT", after what standard output holds so
// far, so that a reader of both streams sees it last. Throws OutputError if it cannot be written.
void writeWarning(const std::string& text);

// flushStandardOutput, then closes it and throws OutputError if the close reports a loss.
void closeStandardOutput();

}  // namespace mavo
