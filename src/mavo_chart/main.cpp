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

// Refuses a word that names no command, with the nearest command if one is near.
[[noreturn]] void refuseCommand(const std::string& word) {
    const std::string meant = nearestWord(word, commandNames());
    throw UsageError("unknown command " + quotedArgument(word) +
                     (meant.empty() ? "" : ": did you mean " + meant + "?") +
                     " (see mavo-chart --help)");
}

bool isHelpOption(const std::string& word) { return word == "-h" || word == "--help"; }

// "help", "help COMMAND", "-h COMMAND" and "--help COMMAND" show the help of the command, or the
// chart's (which lists the commands) when none is named, as git answers "git help commit".
// `words` start with the help word; true if they ask for help this way.
bool isHelpRequest(const std::vector<std::string>& words) {
    if (words.empty()) {
        return false;
    }
    if (words.front() == "help") {
        return true;
    }
    // "-h --output x" is the chart's help; a second word that is no option names a command.
    return isHelpOption(words.front()) && words.size() > 1 && !words[1].empty() &&
           words[1][0] != '-';
}

int showHelp(const std::vector<std::string>& words) {
    const Command& chart = commands().front();
    if (words.size() == 1) {
        return chart.run({"--help"});
    }
    // "-h" ends the command line, whatever follows the command; the word "help" takes one command.
    if (words.front() == "help" && words.size() > 2) {
        throw UsageError("help takes one command, not " + quotedArgument(words[2]) +
                         " too (see mavo-chart --help)");
    }
    if (words[1] == "help") {
        return chart.run({"--help"});
    }
    const Command* command = commandNamed(words[1]);
    if (command == nullptr) {
        refuseCommand(words[1]);
    }
    return command->run({"--help"});
}

int run(int argc, const char* const argv[]) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (isHelpRequest(words)) {
        return showHelp(words);
    }
    const Command* command = words.empty() ? nullptr : commandNamed(words.front());
    if (command != nullptr) {
        words.erase(words.begin());
        return command->run(words);
    }
    // The chart takes no operand: a first word that is no option is a command, perhaps misspelt.
    if (!words.empty() && words.front().size() > 1 && words.front()[0] != '-' &&
        !nearestWord(words.front(), commandNames()).empty()) {
        refuseCommand(words.front());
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
