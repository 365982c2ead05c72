// A count that many threads add to, each thread mostly on a cache line of its own: one count that
// every thread adds to goes back and forth between their caches with every addition.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace mavo {

// The lane the next thread to count takes, in turn (thread_counts.cpp).
extern std::atomic<std::size_t> nextCountLane;

class ThreadCounts {
public:
    void add(std::size_t amount) {
        counts_[lane()].value.fetch_add(amount, std::memory_order_relaxed);
    }
    std::size_t sum() const {
        std::size_t total = 0;
        for (const Lane& count : counts_) {
            total += count.value.load(std::memory_order_relaxed);
        }
        return total;
    }

private:
    static constexpr std::size_t kLanes = 16;
    struct alignas(64) Lane {
        std::atomic<std::size_t> value{0};
    };
    // Each thread's lane, handed out in turn as threads first add (two threads may share one, and
    // still count right).
    static std::size_t lane() {
        thread_local const std::size_t mine =
            nextCountLane.fetch_add(1, std::memory_order_relaxed) % kLanes;
        return mine;
    }
    std::array<Lane, kLanes> counts_;
};

}  // namespace mavo
