// Build-time writer of the application defaults file: the built-in resource list, one line per
// entry, so the installed file and the list compiled into mavo cannot drift apart.
#include <cstdio>
#include <cstring>

#include "mavo/fallback_resources.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (int i = 0; i < mavo::kFallbackResourceCount; ++i) {
        const char* line = mavo::fallbackResources[i];
        // A resource file holds one entry per line; an embedded newline would split an entry.
        if (line == nullptr || std::strchr(line, '\n') != nullptr) {
            std::fprintf(stderr, "%s: built-in resource line %d cannot be written as one line\n",
                         argv[0], i + 1);
            std::fclose(out);
            std::remove(argv[1]);
            return 1;
        }
        std::fprintf(out, "%s\n", line);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
