// Input files read with a deadline and a bound.
#include "imaging/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace mavo {
namespace {

constexpr int kWaitMilliseconds = 1000;
constexpr std::size_t kReadAtOnce = 65536;

}  // namespace

// O_NONBLOCK lets a FIFO open for reading although no writer has it open; O_NOCTTY keeps a
// terminal from becoming the controlling one.
InputFile::InputFile(const std::string& path, const std::string& name)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        throw std::runtime_error("cannot read " + name + ": " + std::strerror(error));
    }
    // The destructor does not run for a constructor that throws, so each failing path closes the
    // descriptor itself.
    if (S_ISDIR(status.st_mode)) {
        ::close(descriptor_);
        throw std::runtime_error(name + " is a folder, not a file");
    }
    regular_ = S_ISREG(status.st_mode);
    fifo_ = S_ISFIFO(status.st_mode);
}

InputFile::~InputFile() { ::close(descriptor_); }

// Each read waits for data first: a FIFO that no writer has opened yet reads as ended, but polls
// as not ready until one writes.
std::string InputFile::read(std::size_t count) {
    using Clock = std::chrono::steady_clock;
    // Set once a call, so data trickling in piece by piece shares one second instead of renewing
    // it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    std::string bytes;
    std::vector<char> buffer(std::min(count, kReadAtOnce));
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now()).count();
        pollfd ready{descriptor_, POLLIN, 0};
        // The time left is tested first because poll takes a negative timeout as waiting without
        // end.
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        // Capped by what is still wanted, so the result never exceeds the count: of 100000 bytes,
        // the first read asks for 65536 and, if that comes whole, the next for 34464.
        const ssize_t got =
            ::read(descriptor_, buffer.data(), std::min(buffer.size(), count - bytes.size()));
        if (got > 0) {
            bytes.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return bytes;
}

std::string readSmallFile(const std::string& path, const std::string& name,
                          std::size_t largestBytes) {
    InputFile file(path, name);
    // One byte past the bound tells a file that is too large from one that just fits: with a bound
    // of 1024, 1025 bytes are asked for, and getting all of them means too large.
    std::string bytes = file.read(largestBytes + 1);
    if (bytes.empty()) {
        throw std::runtime_error(name + (file.regular() ? " is empty"
                                                        : " gave no data within a second: give "
                                                          "it as a file"));
    }
    if (bytes.size() > largestBytes) {
        throw std::runtime_error(name + " is larger than " + std::to_string(largestBytes / 1024) +
                                 " KiB: not the file meant");
    }
    return bytes;
}

}  // namespace mavo
