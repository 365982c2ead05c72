// Where a command's bytes go: standard output, or a file that appears whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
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

// True when `path` leads to something that writeOutput writes directly: neither a regular file
// nor a folder nor nothing, or an open descriptor such as /dev/stdout.
bool isWrittenDirectly(const std::string& path);

}  // namespace mavo
