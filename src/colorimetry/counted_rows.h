// Helper for the constant tables: builds a std::array from a braced row list whose length the compiler
// counts, so a table typed in with a missing or an extra row does not compile.
#pragma once

#include <array>
#include <cstddef>

namespace mavo {

template <std::size_t Size, typename Row, std::size_t Count>
constexpr std::array<Row, Size> countedRows(const Row (&rows)[Count]) {
    static_assert(Count == Size, "a table needs exactly one row per sample");
    std::array<Row, Size> table{};
    for (std::size_t i = 0; i < Count; ++i) {
        table[i] = rows[i];
    }
    return table;
}

}  // namespace mavo
