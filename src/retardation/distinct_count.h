// How many distinct keys a map met, estimated in a fixed few kilobytes however many there are
// (a HyperLogLog sketch): pairs of colours are too many to keep, and the estimate depends only on
// which keys were met, not on how often or in what order, so a run's summary is the same however
// its threads shared the work.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mavo {

class DistinctCount {
public:
    DistinctCount();
    // Thread-safe; a key met again changes nothing.
    void add(std::uint64_t key);
    // The estimate: one standard error is 0.8 %, less for a few thousand keys.
    double estimate() const;

private:
    static constexpr int kIndexBits = 14;
    std::unique_ptr<std::atomic<std::uint8_t>[]> registers_;
};

}  // namespace mavo
