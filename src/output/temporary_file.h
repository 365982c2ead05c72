// The temporary files that new outputs are written to before they take their targets' places,
// and the interrupting signals that remove them.
#pragma once

#include <string>

namespace mavo {

// Call first in main, before any thread starts. SIGINT, SIGTERM and SIGHUP are blocked in this
// thread, and so in every thread started after it (libvips' workers among them), and taken in one
// thread of their own: there a signal removes the temporary files and ends the process as that
// signal would have, unless an output is already in place, when it is kept until the process ends,
// so that a run whose files are in place ends in success, as the files say, and not as
// interrupted. SIGXFSZ, which goes to the thread that writes, is handled the same way where it
// arrives. A signal the caller ignores (nohup, a background job) stays ignored. Calling it again
// does nothing.
void takeInterruptingSignals();

// A file with a short hidden name (".mavo-XXXXXX") in `folder`, so that it fits beside any name
// the folder can hold. Until it is renamed into place it is removed when this object goes, and
// also when an interrupting signal arrives. A few at a time per process (the outputs of one run).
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
    // Once a rename has succeeded, interrupting signals no longer end the process.
    int renameTo(const std::string& target);

private:
    int descriptor_ = -1;
    int slot_ = -1;
};

// A file of work that another library names and makes (libvips' own format, say), removed as a
// TemporaryFile is: when this object goes, and when an interrupting signal arrives meanwhile.
class TemporaryName {
public:
    explicit TemporaryName(const std::string& path);
    ~TemporaryName();
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

private:
    int slot_ = -1;
};

// Removes the temporary files at once, for an ending that skips destructors. Async-signal-safe.
void removeTemporaryFileNow();

}  // namespace mavo
