// The sketch: each key hashed; the top bits choose a register, which keeps the longest run of
// leading zeros seen in the rest.
#include "retardation/distinct_count.h"

#include <cmath>

namespace mavo {
namespace {

constexpr std::size_t kRegisters = std::size_t{1} << 14;

// A 64-bit mix (splitmix64's finaliser): every bit of the key moves every bit of the hash.
std::uint64_t mixed(std::uint64_t key) {
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ull;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebull;
    return key ^ (key >> 31);
}

}  // namespace

DistinctCount::DistinctCount() : registers_(new std::atomic<std::uint8_t>[kRegisters]) {
    for (std::size_t i = 0; i < kRegisters; ++i) {
        registers_[i].store(0, std::memory_order_relaxed);
    }
}

void DistinctCount::add(std::uint64_t key) {
    const std::uint64_t hash = mixed(key);
    const std::size_t index = hash >> (64 - kIndexBits);
    // The rest of the bits, with a one below them so that the run ends within 64 bits.
    const std::uint64_t rest = (hash << kIndexBits) | (std::uint64_t{1} << (kIndexBits - 1));
    const auto rank = static_cast<std::uint8_t>(__builtin_clzll(rest) + 1);
    std::atomic<std::uint8_t>& slot = registers_[index];
    std::uint8_t known = slot.load(std::memory_order_relaxed);
    while (known < rank && !slot.compare_exchange_weak(known, rank, std::memory_order_relaxed)) {
    }
}

double DistinctCount::estimate() const {
    const double m = static_cast<double>(kRegisters);
    double sum = 0.0;
    std::size_t empty = 0;
    for (std::size_t i = 0; i < kRegisters; ++i) {
        const std::uint8_t rank = registers_[i].load(std::memory_order_relaxed);
        sum += std::ldexp(1.0, -rank);
        empty += rank == 0 ? 1 : 0;
    }
    const double raw = 0.7213 / (1.0 + 1.079 / m) * m * m / sum;
    // Few keys: counted by the registers still empty (linear counting), which is far closer.
    if (raw <= 2.5 * m && empty > 0) {
        return m * std::log(m / static_cast<double>(empty));
    }
    return raw;
}

}  // namespace mavo
