// A JPEG's coded data checked whole before it is mapped. libvips stops reading a JPEG at its last
// row, and what libjpeg finds only beyond it (data where the end should be, left by damage in the
// middle) would never be told: the image would be mapped from rows decoded out of damaged data.
#pragma once

#include <string>

namespace mavo {

// Decodes the JPEG at `path` at an eighth of its size (every coefficient read, few transformed)
// and on to its end. Throws ReadError with libjpeg's words, after "cannot read `name`", where its
// data is corrupt or ends early.
void requireWholeJpeg(const std::string& path, const std::string& name);

}  // namespace mavo
