// Reading inotify events until a name fits.
#include "support/folder_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace mavo::testing {

// Reads inotify events in batches and offers each file name to the caller's predicate, returning
// at the first fit; events after it in the same batch are discarded.
bool waitForName(int watch, const std::function<bool(const std::string&)>& fits, double seconds) {
    char buffer[4096] __attribute__((aligned(alignof(inotify_event))));
    pollfd ready{watch, POLLIN, 0};
    while (poll(&ready, 1, static_cast<int>(seconds * 1000)) > 0) {
        const ssize_t length = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An event about the watched folder itself has len 0 and carries no name.
            if (event->len > 0 && fits(event->name)) {
                return true;
            }
            // Records vary in size: len counts the name with its null padding.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

}  // namespace mavo::testing
