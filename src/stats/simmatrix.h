// A similarity matrix: the packed lower triangle with the diagonal, n(n+1)/2 extended-precision
// entries row by row. Entry (i, j), j <= i, both from 1, sits at i(i-1)/2 + j - 1. A matrix made
// for n individuals holds unspecified values until a fill writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "stats/matrix_values.h"

namespace velk {

inline size_t TriangleIndex(size_t i, size_t j) {
  if (j > i) std::swap(i, j);
  return i * (i - 1) / 2 + j - 1;
}

inline uint32_t TriangleSize(uint16_t n) { return static_cast<uint32_t>(n) * (n + 1u) / 2u; }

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
