// The pair-count kernel for processors with the popcount instruction (built with -mpopcnt; run
// only when the processor reports it).
#include "stats/pair_counts_tile.h"

namespace velk {

void PairKernelPopcnt(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows,
                      uint32_t g0, uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride) {
  Tile<ScalarIsa>(v, q, row, rows, g0, g1, x, y, stride);
}

}  // namespace velk
