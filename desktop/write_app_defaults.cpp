// Build-time writer of the application defaults files: each program's built-in resource list, one
// line per entry, so the installed files and the lists compiled into mavo and mavo-view cannot
// drift apart.
#include <cstdio>
#include <cstring>

#include "mavo/fallback_resources.h"
#include "mavo_view/fallback_resources.h"

namespace {

// Writes `count` lines of `lines` to `path`; 0 on success.
int writeList(const char* program, const char* path, const String* lines, int count) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const char* line = lines[i];
        // A resource file holds one entry per line; an embedded newline would split an entry.
        if (line == nullptr || std::strchr(line, '\n') != nullptr) {
            std::fprintf(stderr, "%s: built-in resource line %d of %s cannot be written as one line\n",
                         program, i + 1, path);
            std::fclose(out);
            std::remove(path);
            return 1;
        }
        std::fprintf(out, "%s\n", line);
    }
    if (std::fclose(out) != 0) {
        std::perror(path);
        std::remove(path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MAVO_FILE MAVOVIEW_FILE\n", argv[0]);
        return 2;
    }
    if (writeList(argv[0], argv[1], mavo::fallbackResources, mavo::kFallbackResourceCount) != 0) {
        return 1;
    }
    return writeList(argv[0], argv[2], mavo::viewFallbackResources,
                     mavo::kViewFallbackResourceCount);
}
