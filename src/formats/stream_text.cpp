// Checked text output.
#include "formats/stream_text.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mavo {

// Compares fwrite's count with the text's size, so a partial write throws too, while an empty text
// passes.
void writeText(std::FILE* file, const std::string& text, const std::string& what) {
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        throw std::runtime_error("cannot write " + what + ": " + std::strerror(errno));
    }
}

}  // namespace mavo
