// Checks of standard output, and the stand-ins for closed standard descriptors.
#include "output/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/output_error.h"

namespace mavo {

namespace {

[[noreturn]] void failStandardOutput(int error) {
    throw OutputError(std::string("cannot write to standard output: ") + std::strerror(error));
}

}  // namespace

void writeWarning(const std::string& text) {
    flushStandardOutput();
    if (std::fprintf(stderr, "mavo-chart: warning: %s\n", text.c_str()) < 0 ||
        std::fflush(stderr) != 0) {
        throw OutputError("cannot write the warning to standard error");
    }
}

void prepareStandardStreams() {
    signal(SIGPIPE, SIG_IGN);
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            // Opened for the other direction, so that a write to it fails (EBADF) as it would
            // have on the closed descriptor. open(2) takes the lowest free number, this one.
            open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        }
    }
}

void flushStandardOutput() {
    const int earlier = errno;  // the reason of a failed write, if no later call replaced it
    if (std::fflush(stdout) != 0) {
        failStandardOutput(errno);
    }
    if (std::ferror(stdout) != 0) {
        failStandardOutput(earlier != 0 ? earlier : EIO);
    }
}

void closeStandardOutput() {
    flushStandardOutput();
    if (std::fclose(stdout) != 0) {
        failStandardOutput(errno);
    }
}

}  // namespace mavo
