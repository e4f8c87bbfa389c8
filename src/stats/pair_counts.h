// Pair counts of two individuals: the plain cell-by-cell count, and the packed form that the
// similarity fills use: per individual one presence and one absence bitset over the loci, 64
// loci a word, counted with hardware popcount in tiles of the pair triangle.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/dataset.h"
#include "stats/pair_counts_kernel.h"
#include "util/threads.h"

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
  PackedBands(const uint8_t* matrix, uint16_t indiv_count, uint32_t locus_count);
  // Packs a selection of loci: position k holds source locus loci[k] (from 0), so a resampled
  // replicate (loci drawn with replacement) is packed without building its byte matrix.
  PackedBands(const uint8_t* matrix, uint16_t indiv_count, const uint32_t* loci,
              uint32_t locus_count);

  uint16_t IndivCount() const { return indivs_; }
  uint32_t LocusCount() const { return loci_; }
  PackedView View() const { return {presence_, absence_, words_, groups_}; }
  // The code of individual i at locus l (from 0) as packed: 1, 0 or 9.
  uint8_t Code(unsigned i, unsigned l) const;

 private:
  void Pack(const uint8_t* matrix, const uint32_t* loci);
  struct FreeDeleter {
    void operator()(uint64_t* p) const;
  };
  uint16_t indivs_ = 0;
  uint32_t loci_ = 0;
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

// A visitor may take a row's run of pairs at once: Row(i, j0, count, x, y) stands for f(i, j, x[j -
// j0], y[j - j0]) for j in [j0, j0 + count).
template <class F>
concept RowVisitor = requires(F& f, const uint32_t* p) {
  f.Row(0u, 0u, 0u, p, p);
};

namespace detail {

// The geometry of the tiled walk: rows go in panels of kPanelRows, a panel's pairs in column
// tiles of `tile_groups` groups (about 24 KiB of bitsets, which stay in the first-level cache
// while the panel's rows pass over them; the panel's own rows stay there too).
struct PairWalk {
  static constexpr uint32_t kPanelRows = 8 * kLanes;
  PackedView v;
  uint32_t n = 0;
  PairKernel kernel = nullptr;
  uint32_t tile_groups = 1;
  uint32_t stride = kLanes;  // columns of the x and y buffers: tile_groups * kLanes

  PairWalk(const PackedBands& packed, KernelIsa isa)
      : v(packed.View()), n(packed.IndivCount()), kernel(KernelFor(isa)) {
    if (kernel == nullptr) kernel = PairKernelGeneric;
    const uint32_t bytes_per_group = kLanes * 2u * 8u * (v.words == 0 ? 1u : v.words);
    tile_groups = (24u * 1024u) / bytes_per_group;
    if (tile_groups == 0) tile_groups = 1;
    stride = tile_groups * kLanes;
  }
  uint32_t Panels() const { return (n + kPanelRows - 1) / kPanelRows; }
  size_t BufferSize() const { return static_cast<size_t>(kTileRows) * stride; }

  // Every pair j <= i with i in the panel starting at row p0, through buffers xs and ys of
  // BufferSize() entries each.
  template <class F>
  void Panel(uint32_t p0, PairQuantities q, uint32_t* xs, uint32_t* ys, F& f) const {
    const uint32_t p1 = p0 + kPanelRows < n ? p0 + kPanelRows : n;
    if (v.words == 0) {  // no loci: every count is 0
      if constexpr (RowVisitor<F>) {
        std::fill(xs, xs + stride, 0u);
        std::fill(ys, ys + stride, 0u);
        for (uint32_t i = p0; i < p1; ++i)
          for (uint32_t j = 0; j <= i; j += stride)
            f.Row(i, j, std::min(stride, i + 1 - j), xs, ys);
      } else {
        for (uint32_t i = p0; i < p1; ++i)
          for (uint32_t j = 0; j <= i; ++j) f(i, j, 0u, 0u);
      }
      return;
    }
    const uint32_t last_group = (p1 - 1) / kLanes;
    for (uint32_t t0 = 0; t0 <= last_group; t0 += tile_groups) {
      const uint32_t t1 = t0 + tile_groups <= last_group + 1 ? t0 + tile_groups : last_group + 1;
      for (uint32_t r0 = p0; r0 < p1; r0 += kTileRows) {
        const uint32_t rows = r0 + kTileRows <= p1 ? kTileRows : p1 - r0;
        const uint32_t row_last = r0 + rows - 1;
        if (t0 * kLanes > row_last) continue;  // the tile lies right of the diagonal
        const uint32_t g_end = row_last / kLanes + 1 < t1 ? row_last / kLanes + 1 : t1;
        kernel(v, q, r0, rows, t0, g_end, xs, ys, stride);
        for (uint32_t r = 0; r < rows; ++r) {
          const uint32_t i = r0 + r;
          const uint32_t j_end = (g_end * kLanes < i + 1) ? g_end * kLanes : i + 1;
          const uint32_t* xr = xs + r * stride;
          const uint32_t* yr = ys + r * stride;
          if constexpr (RowVisitor<F>) {
            if (j_end > t0 * kLanes) f.Row(i, t0 * kLanes, j_end - t0 * kLanes, xr, yr);
          } else {
            for (uint32_t j = t0 * kLanes; j < j_end; ++j) {
              const uint32_t c = j - t0 * kLanes;
              f(i, j, xr[c], yr[c]);
            }
          }
        }
      }
    }
  }
};

}  // namespace detail

// Calls f(i, j, x, y) for every pair j <= i (from 0) of the packed individuals, i ascending
// within a row block but rows and columns in cache tiles; j's order within a row ascends.
// Used by the similarity fills with the formula of one variant inlined.
template <class F>
void ForEachPairCount(const PackedBands& packed, PairQuantities q, KernelIsa isa, F&& f) {
  const detail::PairWalk walk(packed, isa);
  if (walk.n == 0) return;
  std::unique_ptr<uint32_t[]> xs(new uint32_t[walk.BufferSize()]);
  std::unique_ptr<uint32_t[]> ys(new uint32_t[walk.BufferSize()]);
  for (uint32_t p = 0; p < walk.Panels(); ++p)
    walk.Panel(p * detail::PairWalk::kPanelRows, q, xs.get(), ys.get(), f);
}

// The same pairs with the panels of rows shared among `threads` threads. Each thread gets its
// own visitor from make_visitor() (called on that thread) for all the panels it takes, so a
// visitor may keep state from panel to panel; visitors run at the same time but never see pairs
// of the same row, so they may write per-row results without a lock. A visitor is destroyed on
// its thread before the call returns. The counts are those of ForEachPairCount.
template <class MakeVisitor>
void ForEachPairCountParallel(const PackedBands& packed, PairQuantities q, KernelIsa isa,
                              unsigned threads, const MakeVisitor& make_visitor) {
  const detail::PairWalk walk(packed, isa);
  const uint32_t panels = walk.Panels();
  if (panels == 0) return;
  const unsigned workers = threads <= 1 ? 1 : (threads < panels ? threads : panels);
  // The last panels hold the longest rows: they go first, so no thread is left with a long
  // panel at the end while the others wait.
  std::atomic<uint32_t> next{0};
  ParallelFor(workers, workers, [&](size_t) {
    std::unique_ptr<uint32_t[]> xs(new uint32_t[walk.BufferSize()]);
    std::unique_ptr<uint32_t[]> ys(new uint32_t[walk.BufferSize()]);
    auto visitor = make_visitor();
    for (uint32_t k; (k = next.fetch_add(1)) < panels;) {
      const uint32_t p = panels - 1 - k;
      walk.Panel(p * detail::PairWalk::kPanelRows, q, xs.get(), ys.get(), visitor);
    }
  });
}

}  // namespace velk
