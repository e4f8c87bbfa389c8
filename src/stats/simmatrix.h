// A similarity matrix: the packed lower triangle with the diagonal, n(n+1)/2 extended-precision
// entries row by row. Entry (i, j), j <= i, both from 1, sits at i(i-1)/2 + j - 1. A matrix made
// for n individuals holds unspecified values until a fill writes them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "stats/matrix_values.h"

namespace velk {

inline size_t TriangleIndex(size_t i, size_t j) {
  if (j > i) std::swap(i, j);
  return i * (i - 1) / 2 + j - 1;
}

inline uint32_t TriangleSize(uint16_t n) { return static_cast<uint32_t>(n) * (n + 1u) / 2u; }

// `bands` bands of the n rows of a lower triangle with about equal areas: band k holds the rows
// from start[k] up to start[k + 1] (counted from 0); start[0] = 0, start[bands] = n.
inline std::vector<size_t> TriangleBands(size_t n, size_t bands) {
  std::vector<size_t> start(bands + 1);
  for (size_t k = 0; k <= bands; ++k)
    start[k] = static_cast<size_t>(std::lround(
        static_cast<double>(n) * std::sqrt(static_cast<double>(k) / static_cast<double>(bands))));
  return start;
}

struct SimilarityMatrix {
  uint16_t n = 0;
  MatrixValues v;

  SimilarityMatrix() = default;
  explicit SimilarityMatrix(uint16_t count) : n(count), v(TriangleSize(count)) {}
  bool Empty() const { return v.empty(); }
  long double& At(size_t i, size_t j) { return v[TriangleIndex(i, j)]; }
  long double At(size_t i, size_t j) const { return v[TriangleIndex(i, j)]; }
};

}  // namespace velk
