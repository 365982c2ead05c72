// A file given on the command line, opened for reading without ever waiting on it: a regular file
// is read at once, a FIFO or a device gets a second to give its data, and no more than a bound is
// ever read, so that an endless device or a FIFO that no one writes cannot hold a run up.
#pragma once

#include <cstddef>
#include <string>

namespace mavo {

class InputFile {
public:
    // Opens `path` as it stands; `name` names it in messages ("the image photo.png"). Throws
    // std::runtime_error with one line for a file that cannot be opened or is a folder.
    InputFile(const std::string& path, const std::string& name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool regular() const { return regular_; }
    bool fifo() const { return fifo_; }

    // Up to `count` bytes from where the last read ended: fewer at the end of the file, or when
    // nothing more came within a second of the first read.
    std::string read(std::size_t count);

private:
    int descriptor_ = -1;
    bool regular_ = false;
    bool fifo_ = false;
};

// The whole of a small file: a regular file of at most `largestBytes`, or a FIFO or device that
// gives that much within a second. Throws std::runtime_error with one line (after `name`) for a
// file that is empty, larger, or gave nothing in time.
std::string readSmallFile(const std::string& path, const std::string& name,
                          std::size_t largestBytes);

}  // namespace mavo
