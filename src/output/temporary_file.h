// The temporary file that a new output is written to before it takes the target's place.
#pragma once

#include <string>

namespace mavo {

// A file with a short hidden name (".mavo-XXXXXX") in `folder`, so that it fits beside any name
// the folder can hold. Until it is renamed into place it is removed when this object goes, and
// also when SIGINT, SIGTERM, SIGHUP or SIGXFSZ arrives: the process then ends as that signal
// would have ended it. One at a time per process.
class TemporaryFile {
public:
    // Creates the file, mode 0600; on failure descriptor() is -1 and errno says why.
    explicit TemporaryFile(const std::string& folder);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Open for writing; the caller closes it.
    int descriptor() const { return descriptor_; }
    // Renames the file to `target`. Returns 0, or the errno of the failure (the file stays ours).
    // From just before the rename, SIGINT, SIGTERM, SIGHUP and SIGXFSZ are held back; once the
    // rename has succeeded they stay held for the rest of the process, so that a run whose file
    // is in place ends in success, as the file says, and not as interrupted.
    int renameTo(const std::string& target);

private:
    int descriptor_ = -1;
};

// Removes the temporary file at once, if there is one, for an ending that skips destructors.
// Async-signal-safe.
void removeTemporaryFileNow();

}  // namespace mavo
