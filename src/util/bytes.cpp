/*
 * Gathers the cells of a row-major block that both masks mark into a dense target, checking every
 * size first and the target's room before each write.
 */
#include "util/bytes.h"

#include <stdexcept>

namespace velk {

size_t ExtractMasked(std::span<const uint8_t> matrix, std::span<uint8_t> target,
                     std::span<const uint8_t> column_mask, size_t rows, size_t columns,
                     std::span<const uint8_t> row_mask) {
  if (matrix.size() < rows * columns || row_mask.size() < rows || column_mask.size() < columns)
    throw std::invalid_argument("ExtractMasked: block or mask too small");
  size_t n = 0;
  for (size_t r = 0; r < rows; ++r) {
    // Only a mask byte of exactly 1 selects; 2 or 255 skip the row as 0 does.
    if (row_mask[r] != 1) continue;
    const uint8_t* row = matrix.data() + r * columns;
    for (size_t c = 0; c < columns; ++c) {
      if (column_mask[c] != 1) continue;
      // Checked per write, since the count of marked cells is known only while scanning; a short
      // target throws after the earlier cells are already written.
      if (n == target.size()) throw std::invalid_argument("ExtractMasked: target too small");
      target[n++] = row[c];
    }
  }
  return n;
}

}  // namespace velk
