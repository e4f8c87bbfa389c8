// Pair counts of two individuals: the plain cell-by-cell count, and the packed form that the
// similarity fills use: per individual one presence and one absence bitset over the loci, 64
// loci a word, counted with hardware popcount in tiles of the pair triangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/dataset.h"
#include "stats/pair_counts_kernel.h"

namespace velk {

// c_xy for individuals a and b (from 1) and codes x, y in {1, 0, 9}: the number of loci where
// a has x and b has y. Walks the loci; the similarity fills use PackedBands instead.
uint32_t PairCount(const DataSet& d, unsigned a, unsigned b, uint8_t x, uint8_t y);

// The nine counts of one pair at once (first digit: a, second: b).
struct PairCounts {
  uint32_t c11 = 0, c10 = 0, c01 = 0, c00 = 0;
  uint32_t c19 = 0, c91 = 0, c09 = 0, c90 = 0, c99 = 0;
};
PairCounts CountPair(const DataSet& d, unsigned a, unsigned b);

class PackedBands {
 public:
  PackedBands() = default;
  // Packs the data set's matrix (stored locus by locus). Costs about one pass over the bytes.
  explicit PackedBands(const DataSet& d);
  PackedBands(const uint8_t* matrix, uint16_t indiv_count, uint16_t locus_count);
  // Packs a selection of loci: position k holds source locus loci[k] (from 0), so a resampled
  // replicate (loci drawn with replacement) is packed without building its byte matrix.
  PackedBands(const uint8_t* matrix, uint16_t indiv_count, const uint16_t* loci,
              uint16_t locus_count);

  uint16_t IndivCount() const { return indivs_; }
  uint16_t LocusCount() const { return loci_; }
  PackedView View() const { return {presence_, absence_, words_, groups_}; }
  // The code of individual i at locus l (from 0) as packed: 1, 0 or 9.
  uint8_t Code(unsigned i, unsigned l) const;

 private:
  void Pack(const uint8_t* matrix, const uint16_t* loci);
  struct FreeDeleter {
    void operator()(uint64_t* p) const;
  };
  uint16_t indivs_ = 0;
  uint16_t loci_ = 0;
  uint32_t words_ = 0;
  uint32_t groups_ = 0;
  std::unique_ptr<uint64_t[], FreeDeleter> storage_;
  const uint64_t* presence_ = nullptr;
  const uint64_t* absence_ = nullptr;
};

// Instruction sets with a kernel. The best one the processor has is chosen at run time, so the
// same binary runs on a processor without popcount.
enum class KernelIsa : uint8_t { Generic, Popcnt, Avx2, Avx512 };
inline constexpr KernelIsa kAllKernelIsas[] = {KernelIsa::Generic, KernelIsa::Popcnt,
                                               KernelIsa::Avx2, KernelIsa::Avx512};
bool KernelIsaSupported(KernelIsa isa);
KernelIsa BestKernelIsa();
const char* KernelIsaName(KernelIsa isa);

// The kernel of an instruction set (see pair_counts_kernel.h).
PairKernel KernelFor(KernelIsa isa);  // nullptr when this build has no such kernel

// Calls f(i, j, x, y) for every pair j <= i (from 0) of the packed individuals, i ascending
// within a row block but rows and columns in cache tiles; j's order within a row ascends.
// Used by the similarity fills with the formula of one variant inlined.
template <class F>
void ForEachPairCount(const PackedBands& packed, PairQuantities q, KernelIsa isa, F&& f) {
  const PackedView v = packed.View();
  const uint32_t n = packed.IndivCount();
  if (n == 0) return;
  if (v.words == 0) {  // no loci: every count is 0
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = 0; j <= i; ++j) f(i, j, 0u, 0u);
    return;
  }
  PairKernel kernel = KernelFor(isa);
  if (kernel == nullptr) kernel = PairKernelGeneric;
  // A column tile of about 24 KiB of bitsets stays in the first-level cache while a panel of
  // rows passes over it; the panel's own rows stay there too.
  const uint32_t bytes_per_group = kLanes * 2u * 8u * v.words;
  uint32_t tile_groups = (24u * 1024u) / bytes_per_group;
  if (tile_groups == 0) tile_groups = 1;
  constexpr uint32_t kPanelRows = 8 * kLanes;
  const uint32_t stride = tile_groups * kLanes;
  std::unique_ptr<uint32_t[]> xs(new uint32_t[kTileRows * stride]);
  std::unique_ptr<uint32_t[]> ys(new uint32_t[kTileRows * stride]);
  for (uint32_t p0 = 0; p0 < n; p0 += kPanelRows) {
    const uint32_t p1 = p0 + kPanelRows < n ? p0 + kPanelRows : n;
    const uint32_t last_group = (p1 - 1) / kLanes;
    for (uint32_t t0 = 0; t0 <= last_group; t0 += tile_groups) {
      const uint32_t t1 = t0 + tile_groups <= last_group + 1 ? t0 + tile_groups : last_group + 1;
      for (uint32_t r0 = p0; r0 < p1; r0 += kTileRows) {
        const uint32_t rows = r0 + kTileRows <= p1 ? kTileRows : p1 - r0;
        const uint32_t row_last = r0 + rows - 1;
        if (t0 * kLanes > row_last) continue;  // the tile lies right of the diagonal
        const uint32_t g_end = row_last / kLanes + 1 < t1 ? row_last / kLanes + 1 : t1;
        kernel(v, q, r0, rows, t0, g_end, xs.get(), ys.get(), stride);
        for (uint32_t r = 0; r < rows; ++r) {
          const uint32_t i = r0 + r;
          const uint32_t j_end = (g_end * kLanes < i + 1) ? g_end * kLanes : i + 1;
          const uint32_t* xr = xs.get() + r * stride;
          const uint32_t* yr = ys.get() + r * stride;
          for (uint32_t j = t0 * kLanes; j < j_end; ++j) {
            const uint32_t c = j - t0 * kLanes;
            f(i, j, xr[c], yr[c]);
          }
        }
      }
    }
  }
}

}  // namespace velk
