// Byte-block helpers that the standard algorithms do not give in one call. (Filling, copying,
// counting, comparing and combining blocks are std::fill_n, std::copy_n, std::count,
// std::transform_reduce and std::transform.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velk {

// Copies, row by row, every cell of a rows x columns block (stored row by row) whose row mask
// byte and column mask byte are both 1 into target, one after the other. target must hold the
// count of such cells. Returns the number copied.
size_t ExtractMasked(std::span<const uint8_t> matrix, std::span<uint8_t> target,
                     std::span<const uint8_t> column_mask, size_t rows, size_t columns,
                     std::span<const uint8_t> row_mask);

}  // namespace velk
