// The body of a pair-count kernel, included by each per-instruction-set file with its own Isa
// (the portable files use ScalarIsa, which counts pair by pair instead):
//   Vec                      eight 64-bit lanes with &, |, ^
//   Load(p), Broadcast(s)    eight consecutive words; one word in every lane
//   Acc, Zero, Add, Flush    per-lane popcount sums; Flush every kFlushEvery words (0: never)
//   Store(acc, out)          the eight sums as 32-bit counts
//   kRows                    rows counted together (register blocking)
// Everything here has internal linkage: each file's copy is compiled for its instruction set
// and must never be merged with another file's.
#pragma once

#include <cstdint>

#include "stats/pair_counts_kernel.h"

namespace velk {
namespace {

struct SharedDiffQ {
  template <class V>
  static V X(V pa, V, V pb, V) {
    return pa & pb;
  }
  template <class V>
  static V Y(V pa, V aa, V pb, V ab) {
    return (pa & ab) | (aa & pb);
  }
};
struct MatchDiffQ {
  template <class V>
  static V X(V pa, V aa, V pb, V ab) {
    return (pa & pb) | (aa & ab);
  }
  template <class V>
  static V Y(V pa, V aa, V pb, V ab) {
    return (pa & ab) | (aa & pb);
  }
};
struct SharedUnequalQ {
  template <class V>
  static V X(V pa, V, V pb, V) {
    return pa & pb;
  }
  // Codes are one-hot over (presence, absence, neither), so two codes differ exactly when the
  // presence or the absence bits differ.
  template <class V>
  static V Y(V pa, V aa, V pb, V ab) {
    return (pa ^ pb) | (aa ^ ab);
  }
};
struct MatchUnequalQ {
  template <class V>
  static V X(V pa, V aa, V pb, V ab) {
    return (pa & pb) | (aa & ab);
  }
  template <class V>
  static V Y(V pa, V aa, V pb, V ab) {
    return (pa ^ pb) | (aa ^ ab);
  }
};
struct EitherAbsentDiffQ {
  template <class V>
  static V X(V, V aa, V, V ab) {
    return aa | ab;
  }
  template <class V>
  static V Y(V pa, V aa, V pb, V ab) {
    return (pa & ab) | (aa & pb);
  }
};

template <class Isa, class Q, unsigned R>
inline void TileRows(const PackedView& v, uint32_t row, uint32_t g0, uint32_t g1, uint32_t* x,
                     uint32_t* y, uint32_t stride) {
  using Vec = typename Isa::Vec;
  using Acc = typename Isa::Acc;
  const uint32_t words = v.words;
  const uint64_t* pr[R];
  const uint64_t* ar[R];
#pragma GCC unroll 8
  for (unsigned r = 0; r < R; ++r) {
    const uint32_t i = row + r;
    const uint64_t base = static_cast<uint64_t>(i / kLanes) * words * kLanes + i % kLanes;
    pr[r] = v.presence + base;
    ar[r] = v.absence + base;
  }
  for (uint32_t g = g0; g < g1; ++g) {
    const uint64_t* pc = v.presence + static_cast<uint64_t>(g) * words * kLanes;
    const uint64_t* ac = v.absence + static_cast<uint64_t>(g) * words * kLanes;
    Acc ax[R], ay[R];
#pragma GCC unroll 8
    for (unsigned r = 0; r < R; ++r) {
      Isa::Zero(ax[r]);
      Isa::Zero(ay[r]);
    }
    uint32_t since_flush = 0;
    for (uint32_t w = 0; w < words; ++w) {
      const Vec pb = Isa::Load(pc + w * kLanes);
      const Vec ab = Isa::Load(ac + w * kLanes);
#pragma GCC unroll 8
      for (unsigned r = 0; r < R; ++r) {
        const Vec pa = Isa::Broadcast(pr[r][w * kLanes]);
        const Vec aa = Isa::Broadcast(ar[r][w * kLanes]);
        Isa::Add(ax[r], Q::X(pa, aa, pb, ab));
        Isa::Add(ay[r], Q::Y(pa, aa, pb, ab));
      }
      if constexpr (Isa::kFlushEvery != 0) {
        if (++since_flush == Isa::kFlushEvery) {
          since_flush = 0;
#pragma GCC unroll 8
          for (unsigned r = 0; r < R; ++r) {
            Isa::Flush(ax[r]);
            Isa::Flush(ay[r]);
          }
        }
      }
    }
    const uint32_t col = (g - g0) * kLanes;
#pragma GCC unroll 8
    for (unsigned r = 0; r < R; ++r) {
      Isa::Store(ax[r], x + r * stride + col);
      Isa::Store(ay[r], y + r * stride + col);
    }
  }
}

// The portable kernels count pair by pair: two scalar sums per pair stay in registers, which
// eight-lane accumulators for several rows would not.
template <class Q>
inline void TileScalar(const PackedView& v, uint32_t row, uint32_t rows, uint32_t g0, uint32_t g1,
                       uint32_t* x, uint32_t* y, uint32_t stride) {
  const uint32_t words = v.words;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t i = row + r;
    const uint64_t base = static_cast<uint64_t>(i / kLanes) * words * kLanes + i % kLanes;
    const uint64_t* pa = v.presence + base;
    const uint64_t* aa = v.absence + base;
    for (uint32_t g = g0; g < g1; ++g) {
      for (unsigned k = 0; k < kLanes; ++k) {
        const uint64_t at = static_cast<uint64_t>(g) * words * kLanes + k;
        const uint64_t* pb = v.presence + at;
        const uint64_t* ab = v.absence + at;
        uint64_t sx = 0, sy = 0;
        for (uint32_t w = 0; w < words; ++w) {
          const uint64_t p1 = pa[w * kLanes], a1 = aa[w * kLanes];
          const uint64_t p2 = pb[w * kLanes], a2 = ab[w * kLanes];
          sx += static_cast<uint64_t>(__builtin_popcountll(Q::X(p1, a1, p2, a2)));
          sy += static_cast<uint64_t>(__builtin_popcountll(Q::Y(p1, a1, p2, a2)));
        }
        const uint32_t c = r * stride + (g - g0) * kLanes + k;
        x[c] = static_cast<uint32_t>(sx);
        y[c] = static_cast<uint32_t>(sy);
      }
    }
  }
}

template <class Isa, class Q>
inline void TileQ(const PackedView& v, uint32_t row, uint32_t rows, uint32_t g0, uint32_t g1,
                  uint32_t* x, uint32_t* y, uint32_t stride) {
  constexpr unsigned R = Isa::kRows;
  uint32_t r = 0;
  for (; r + R <= rows; r += R)
    TileRows<Isa, Q, R>(v, row + r, g0, g1, x + r * stride, y + r * stride, stride);
  for (; r < rows; ++r)
    TileRows<Isa, Q, 1>(v, row + r, g0, g1, x + r * stride, y + r * stride, stride);
}

template <class Isa>
inline void Tile(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows, uint32_t g0,
                 uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride) {
  switch (q) {
    case PairQuantities::SharedDiff:
      return TileQ<Isa, SharedDiffQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::MatchDiff:
      return TileQ<Isa, MatchDiffQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::SharedUnequal:
      return TileQ<Isa, SharedUnequalQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::MatchUnequal:
      return TileQ<Isa, MatchUnequalQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::EitherAbsentDiff:
      return TileQ<Isa, EitherAbsentDiffQ>(v, row, rows, g0, g1, x, y, stride);
  }
}

// The portable kernels: scalar words, the popcount builtin (an instruction where the file is
// built for it, a few shifts and adds otherwise).
struct ScalarIsa {};

template <>
inline void Tile<ScalarIsa>(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows,
                            uint32_t g0, uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride) {
  switch (q) {
    case PairQuantities::SharedDiff:
      return TileScalar<SharedDiffQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::MatchDiff:
      return TileScalar<MatchDiffQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::SharedUnequal:
      return TileScalar<SharedUnequalQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::MatchUnequal:
      return TileScalar<MatchUnequalQ>(v, row, rows, g0, g1, x, y, stride);
    case PairQuantities::EitherAbsentDiff:
      return TileScalar<EitherAbsentDiffQ>(v, row, rows, g0, g1, x, y, stride);
  }
}

}  // namespace
}  // namespace velk
