// Writing through a temporary file and rename(2).
#include "export/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mavo {

namespace {

// Takes the error as a value because later calls may overwrite errno.
[[noreturn]] void fail(const std::string& path, int error) {
    throw OutputError("cannot write '" + path + "': " + std::strerror(error));
}

// Permissions as a file made with open(2) would get: 0666 less the umask (mkstemp gives 0600).
mode_t newFileMode() {
    // umask gives the old mask only while setting a new one, so it is put back at once. A mask of
    // 022 yields 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void writeOutput(const std::string& path, const std::function<void(std::FILE*)>& write) {
    if (path == "-") {
        write(stdout);
        if (std::fflush(stdout) != 0) {
            fail("standard output", errno);
        }
        return;
    }
    // The temporary file lies beside the target because rename cannot cross file systems. mkstemp
    // fills in the X's, hence a writable buffer.
    std::vector<char> temporary(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        fail(path, errno);
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        // Saved before close and unlink can change it.
        const int error = errno;
        close(descriptor);
        unlink(temporary.data());
        fail(path, error);
    }
    try {
        write(file);
    } catch (const std::exception& failure) {
        std::fclose(file);
        unlink(temporary.data());
        throw OutputError("cannot write '" + path + "': " + failure.what());
    }
    int error = 0;
    // Catches failed writes that the callback did not report itself.
    if (std::ferror(file) != 0) {
        error = errno != 0 ? errno : EIO;
    }
    // Needs the descriptor, so it precedes fclose.
    if (fchmod(fileno(file), newFileMode()) != 0 && error == 0) {
        error = errno;
    }
    // Closing writes out the last buffered bytes, so a full disk may show only here. The first
    // error is the one kept.
    if (std::fclose(file) != 0 && error == 0) {
        error = errno;
    }
    // Reached without error only, so a failed write leaves an existing target untouched.
    if (error == 0 && std::rename(temporary.data(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.data());
        fail(path, error);
    }
}

}  // namespace mavo
