// The Mantel test (Mantel 1967): Pearson's r between the entries of two distance matrices over the
// same individuals or populations, tested by permuting the rows and columns of one of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velk {

// A symmetric matrix with a zero diagonal as its strict lower triangle: pair (i, j), j < i, from
// 0, at i (i - 1) / 2 + j.
struct PairTriangle {
  uint32_t n = 0;
  std::vector<long double> v;
  PairTriangle() = default;
  explicit PairTriangle(uint32_t count) : n(count), v(count > 1 ? Index(count, 0) : 0) {}
  static size_t Index(uint32_t i, uint32_t j) { return static_cast<size_t>(i) * (i - 1) / 2 + j; }
  long double At(uint32_t i, uint32_t j) const {
    if (i == j) return 0;
    return i > j ? v[Index(i, j)] : v[Index(j, i)];
  }
};

// Pearson's r over the pairs i > j of two matrices of the same size; Nan when either is constant.
long double PairCorrelation(const PairTriangle& x, const PairTriangle& y);

struct MantelOptions {
  uint32_t permutations = 999;
  uint64_t seed = 0;     // permutation k draws from a stream of (seed, k) alone
  unsigned threads = 0;  // 0: every core
};

struct MantelResult {
  long double r = 0;
  // (1 + permutations with r at least the observed r) / (permutations + 1), and the same with
  // |r| at least |observed r|; Nan without permutations or when r is Nan.
  long double p_greater = 0;
  long double p_two_sided = 0;
  uint32_t permutations = 0;
  uint64_t done = 0;
  bool cancelled = false;
};

using MantelProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

// Permutation k: the order in which individual i of x meets the individuals of y, p[i]. The fast
// path and the tests' plain computation both take their permutations from here.
void MantelPermutation(uint32_t n, uint64_t seed, uint32_t k, std::vector<uint32_t>& p);

// r and its permutation tests; permutation k correlates x(i, j) with y(p[i], p[j]).
//
// Cost per permutation: n (n - 1) / 2 products of single-precision standardised entries, row i
// of x against row p[i] of y gathered at p[j]; the permutations of a chunk take the rows of y in
// blocks, so each block is read from memory once for all of them. A permutation whose r falls
// within the rounding bound of those products from the observed r is computed again in extended
// precision, so the counts are those of an exact computation.
MantelResult RunMantel(const PairTriangle& x, const PairTriangle& y, const MantelOptions& options,
                       const MantelProgressFn& progress = {});

// The least-squares line y = intercept + slope x through the pairs, for the plot.
struct PairLine {
  long double intercept = 0, slope = 0;
};
PairLine PairRegression(const PairTriangle& x, const PairTriangle& y);

// What the scatter plot of a Mantel test shows: one point per pair.
struct MantelPlotData {
  std::vector<float> x, y;  // geographic, genetic
  std::string x_caption, y_caption, title;
  long double r = 0, p = 0;  // p: the one-sided p-value (Nan without permutations)
  uint32_t permutations = 0;
  PairLine line;
};

}  // namespace velk
