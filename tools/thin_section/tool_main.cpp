// libvips around a program's run, and its errors as one line.
#include "tool_main.h"

#include <vips/vips.h>

#include <cstdio>
#include <exception>

#include "cli/usage_error.h"

namespace mavo {

// Brackets one call of `run` between starting and stopping libvips, and turns the exceptions it
// catches into an exit status.
int toolMain(const char* name, int argc, char* argv[],
             int (*run)(const std::vector<std::string>& words)) {
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "%s: cannot start libvips\n", name);
        return 1;
    }
    // Either handler falls through to the shutdown below, so libvips is stopped after a caught
    // error as after a normal return.
    int status = 0;
    try {
        status = run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        status = 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        status = 1;
    }
    vips_shutdown();
    return status;
}

}  // namespace mavo
