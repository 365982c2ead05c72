// The progress line: a thread that looks at the count a few times a second and rewrites the line
// when its percentage changes.
#include "output/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "text/number_text.h"

namespace mavo {
namespace {

constexpr std::chrono::milliseconds kDefaultDelay{2000};
// Often enough to look alive, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kUpdatePeriod{200};

void putOnTerminal(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::chrono::milliseconds progressDelay() {
    const char* given = std::getenv("MAVO_PROGRESS_AFTER_MS");
    int milliseconds = 0;
    if (given != nullptr && readWholeNumber(given, milliseconds) && milliseconds >= 0) {
        return std::chrono::milliseconds(milliseconds);
    }
    return kDefaultDelay;
}

ProgressLine::ProgressLine(std::string label, std::uint64_t total, std::chrono::milliseconds delay)
    : label_(std::move(label)),
      total_(total),
      shownFrom_(std::chrono::steady_clock::now() + delay) {
    if (isatty(STDERR_FILENO) == 1) {
        watcher_ = std::thread([this] { watch(); });
    }
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::watch() {
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait_until(hold, shownFrom_, [this] { return finished_; });
    if (std::chrono::steady_clock::now() < shownFrom_) {
        return;  // done before the delay
    }
    // Once the delay has passed, shown at least once, even when the work ends at that moment.
    do {
        show();
    } while (!wake_.wait_for(hold, kUpdatePeriod, [this] { return finished_; }));
}

void ProgressLine::show() {
    const std::uint64_t done = std::min(done_.load(std::memory_order_relaxed), total_);
    const std::uint64_t percent = total_ == 0 ? 100 : 100 * done / total_;
    const std::string line = "mavo-chart: " + label_ + " " + std::to_string(percent) + "%";
    if (line != shown_) {
        putOnTerminal("\r" + line);
        shown_ = line;
    }
}

void ProgressLine::finish() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        finished_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
    if (!shown_.empty()) {
        show();  // where the work ended: all of it, or where it failed
        putOnTerminal("\r" + std::string(shown_.size(), ' ') + "\r");
        shown_.clear();
    }
}

}  // namespace mavo
