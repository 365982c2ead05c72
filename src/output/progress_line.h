// A line on standard error that tells how far a long piece of work has come, rewritten in place
// (a carriage return before each state). It shows only when standard error is a terminal and the
// work has run longer than a delay, and it is cleared when the work ends, however it ends, so that
// what follows (a summary on the same terminal, a failure's line) starts on a clean line. Never on
// a pipe or a file: there it would be noise in a log.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace mavo {

// How long work runs before its progress shows: about two seconds, or the whole milliseconds of
// the environment variable MAVO_PROGRESS_AFTER_MS where it gives a number (0: at once).
std::chrono::milliseconds progressDelay();

class ProgressLine {
public:
    // "mavo-chart: LABEL 42%", of `total` units of work.
    ProgressLine(std::string label, std::uint64_t total, std::chrono::milliseconds delay);
    // finish()
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `units` more done; from any thread.
    void advance(std::uint64_t units) { done_.fetch_add(units, std::memory_order_relaxed); }
    // Stops the updates; a line that was shown tells where the work ended and is cleared. Call
    // before writing to the terminal.
    void finish();

private:
    void watch();
    void show();

    const std::string label_;
    const std::uint64_t total_;
    const std::chrono::steady_clock::time_point shownFrom_;
    std::atomic<std::uint64_t> done_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::string shown_;  // the line on the terminal now; "" for none
    std::thread watcher_;
};

}  // namespace mavo
