// What a file holds, judged from its first bytes: one of the photographic formats read here, or
// anything else. Only these formats are read, whatever the file's name says.
#pragma once

#include <string>

namespace mavo {

enum class ImageKind { png, jpeg, tiff, webp, other };

// "PNG, JPEG, TIFF or WebP", for messages and help.
extern const char* const kReadFormats;

// The kind that the bytes at the start of a file announce.
ImageKind imageKindOf(const std::string& firstBytes);

// Opens `path` without waiting on it, reads its first bytes (waiting at most a second for a pipe
// or a device to give them) and says what it holds. `name` names the file in messages ("the
// image photo.png"). Throws std::runtime_error with one line for a file that is missing, a
// folder, empty, of another format, or a FIFO or device: an image is read from a regular file.
ImageKind requireImageFile(const std::string& path, const std::string& name);

}  // namespace mavo
