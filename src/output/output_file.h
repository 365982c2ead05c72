// Where the outputs go: standard output, or files that appear whole or not at all, together.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "output/output_error.h"
// hasExtension, which the commands that pick a format by the output's name use with writeOutput.
#include "text/file_name.h"

namespace mavo {

// "-" writes to standard output. A path that names a regular file, or nothing yet, is written
// through a temporary file in the same folder that then takes its place by rename(2): a reader
// never sees half a file, and a failure or an interrupting signal leaves the old file as it was.
// A symbolic link is followed, and the file it leads to is the one replaced. A file the user may
// not write is refused; a replaced file keeps its permission bits, and its owner and group where
// the user may give them. Anything else that can be opened for writing (a FIFO, a terminal,
// /dev/null, /dev/stdout) is written directly. Throws OutputError.
void writeOutput(const std::string& path, const std::function<void(std::FILE*)>& write);

class TemporaryFile;

// An output written whole to its temporary file, not yet in place: the outputs of a run are all
// written first and then put in place together, so that a failure on the way leaves every old
// file as it was. Dropped without putInPlace, the temporary file goes.
class PendingOutput {
public:
    PendingOutput();  // nothing pending: the output went where it was to go
    PendingOutput(const std::string& shownPath, const std::string& target,
                  std::unique_ptr<TemporaryFile> temporary);
    PendingOutput(PendingOutput&&) noexcept;
    PendingOutput& operator=(PendingOutput&&) noexcept;
    ~PendingOutput();

    // Renames the file into place. Throws OutputError.
    void putInPlace();

private:
    std::string shownPath_;
    std::string target_;
    std::unique_ptr<TemporaryFile> temporary_;
};

// As writeOutput, but a file to be replaced is left pending. Standard output, a FIFO or a
// device is written at once (there is nothing to hold back). Throws OutputError.
PendingOutput prepareOutput(const std::string& path,
                            const std::function<void(std::FILE*)>& write);

// Whether `a` and `b` lead to one file, through symbolic and hard links, or to one place where a
// file is yet to be made. Devices such as /dev/null are no one file: writing to them twice
// replaces nothing.
bool leadToOneFile(const std::string& a, const std::string& b);

// False for a target that cannot seek: a FIFO, a socket, a terminal, a pipe behind /dev/stdout.
// A file that is replaced, or yet to be made, can.
bool canSeekIn(const std::string& path);

// True when `path` leads to something that writeOutput writes directly: neither a regular file
// nor a folder nor nothing, or an open descriptor such as /dev/stdout.
bool isWrittenDirectly(const std::string& path);

}  // namespace mavo
