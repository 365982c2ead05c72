// mavo-chart: the interference colour chart without a display, as PNG or CSV (no command word),
// and the commands lookup (from a colour back to its retardations), michel-levy (the Michel-Levy
// chart), colour (the colour a grain shows), map (the retardation of every pixel of a photograph)
// and profile (the retardations along a line across one). command_table.cpp lists them; the first
// word names the command.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/nearest_word.h"
#include "cli/usage_error.h"
#include "mavo_chart/command_table.h"
#include "output/standard_streams.h"
#include "output/temporary_file.h"
#include "text/message_text.h"

namespace mavo {
namespace {

int run(int argc, const char* const argv[]) {
    std::vector<std::string> words(argv + 1, argv + argc);
    const Command* command = words.empty() ? nullptr : commandNamed(words.front());
    if (command != nullptr) {
        words.erase(words.begin());
        return command->run(words);
    }
    // The chart takes no operand: a first word that is no option is a command, perhaps misspelt.
    if (!words.empty() && words.front().size() > 1 && words.front()[0] != '-') {
        std::vector<std::string> names;
        for (const Command& known : commands()) {
            if (*known.name != '\0') {
                names.push_back(known.name);
            }
        }
        const std::string meant = nearestWord(words.front(), names);
        if (!meant.empty()) {
            throw UsageError("unknown command " + quotedArgument(words.front()) +
                             ": did you mean " + meant + "? (see mavo-chart --help)");
        }
    }
    return commands().front().run(words);
}

// Every failure ends the same way: one line on standard error and status 2. The line is written
// without allocating, since it may report that memory ran out.
int reportFailure(const char* reason) {
    std::fputs("mavo-chart: ", stderr);
    writePrintable(stderr, reason);
    std::fputc('\n', stderr);
    return 2;
}

// The last resort, instead of abort(): std::terminate is what remains when even the exception
// that reports memory running out cannot be made. Nothing here allocates.
[[noreturn]] void endWithoutAbort() {
    removeTemporaryFileNow();
    std::fputs("mavo-chart: out of memory, or an internal failure\n", stderr);
    std::fflush(stderr);
    _exit(2);
}

}  // namespace
}  // namespace mavo

int main(int argc, char* argv[]) {
    std::set_terminate(mavo::endWithoutAbort);
    // Before any thread starts, so that every thread blocks the interrupting signals.
    mavo::takeInterruptingSignals();
    mavo::prepareStandardStreams();
    try {
        const int status = mavo::run(argc, argv);
        mavo::closeStandardOutput();
        return status;
    } catch (const std::bad_alloc&) {
        return mavo::reportFailure("out of memory");
    } catch (const std::exception& error) {
        return mavo::reportFailure(error.what());
    } catch (...) {
        return mavo::reportFailure("unexpected failure");
    }
}
