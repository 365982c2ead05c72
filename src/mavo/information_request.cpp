// --version and --help are answered before the toolkit starts, so they work where no X server is
// reachable (a terminal on a remote machine, a script checking the installation). Only the first
// argument is looked at: later words may be the values of toolkit options, such as a -title.
#include "mavo/information_request.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mavo {

namespace {

const char* const kUsageText =
    "Usage: mavo [TOOLKIT-OPTION]...\n"
    "       mavo --help | --version\n"
    "\n"
    "Shows the interference colour chart: the colours that a birefringent plate shows between\n"
    "crossed polarisers, from 0 to 2500 nm of retardation, for the illuminant chosen in the\n"
    "setup window. mavo needs an X display; mavo-chart(1) writes the chart without one.\n"
    "\n"
    "mavo takes the standard X Toolkit options:\n"
    "  -display DISPLAY          the X server to use (default: the DISPLAY variable)\n"
    "  -geometry GEOMETRY        size and position of the setup window, such as +100+50\n"
    "  -name NAME                application name for resources and the window title\n"
    "  -title TITLE              title of the setup window\n"
    "  -xrm 'RESOURCE: VALUE'    a resource line that overrides the defaults\n"
    "  -iconic                   start with the setup window iconified\n"
    "  -bg, -background COLOUR   -fg, -foreground COLOUR   -fn, -font FONT\n"
    "  -bd, -bordercolor COLOUR  -bw, -borderwidth PIXELS  -rv, -reverse, +rv\n"
    "  -synchronous, +synchronous  -selectionTimeout MS  -xnllanguage LANGUAGE\n"
    "  -xtsessionID ID\n"
    "Other arguments are ignored. Given first, these two are answered without a display:\n"
    "  --help, -help             show this text and exit\n"
    "  --version                 show the name and version and exit\n"
    "\n"
    "The texts, fonts and colours of both windows are X resources of the class mavo; they\n"
    "and the application defaults file that sets them are described in mavo(1).\n";

// Standard output may be a full disk or a closed pipe: the answer then was not given.
int finishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "mavo: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<int> answerInformationRequest(int argc, char** argv) {
    if (argc < 2) {
        return std::nullopt;
    }
    const char* first = argv[1];
    if (std::strcmp(first, "--version") == 0) {
        std::fputs("mavo " MAVO_VERSION "\n", stdout);
        return finishOutput();
    }
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-help") == 0) {
        std::fputs(kUsageText, stdout);
        return finishOutput();
    }
    return std::nullopt;
}

}  // namespace mavo
