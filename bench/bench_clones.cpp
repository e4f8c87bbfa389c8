// Clone groups: the clustering of "Clone Groups..." (linked parts first, cached nearest
// clusters) beside the plain greedy clustering of the whole matrix, on families of 1 to 4
// near-identical genotypes (200 loci, members 1 to 3 loci apart). The plain one is cubic, so it
// runs at 600 individuals only; the fast one also at 6000, and with everything in one part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <random>
#include <vector>

#include "stats/popgen/clones.h"

namespace velk {
namespace {

// Builds families of genotypes over 200 loci. Each family copies one random base 1 to 4 times; the
// first copy is exact and each later one flips 1 to 3 random loci. The last family is cut short
// once n individuals exist. Similarity is 1 minus the share of differing loci, so 3 differing loci
// give 0.985. Only the lower triangle and the diagonal are filled, with 1-based indices.
SimilarityMatrix FamilyMatrix(uint16_t n) {
  std::mt19937_64 gen(7);
  std::vector<std::bitset<200>> g(n);
  for (uint16_t i = 0; i < n;) {
    std::bitset<200> base;
    for (size_t l = 0; l < 200; ++l) base[l] = gen() & 1;
    const uint16_t members = static_cast<uint16_t>(1 + gen() % 4);
    for (uint16_t k = 0; k < members && i < n; ++k, ++i) {
      g[i] = base;
      for (uint64_t f = 0, flips = k == 0 ? 0 : 1 + gen() % 3; f < flips; ++f)
        g[i].flip(gen() % 200);
    }
  }
  SimilarityMatrix m(n);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= i; ++j)
      m.At(i, j) = 1.0L - static_cast<long double>((g[i - 1] ^ g[j - 1]).count()) / 200.0L;
  return m;
}

// Greedy clustering on a full n by n distance copy. Each round scans every active pair for the
// smallest distance and merges the higher index a into b. Row and column b then take the linkage
// value: the minimum, the maximum, or the size-weighted mean. Up to n-1 rounds of an n² scan make
// it cubic.
std::vector<uint32_t> PlainCloneGroups(const SimilarityMatrix& m, double t, CloneLinkage rule) {
  const uint32_t n = m.n;
  std::vector<double> d(static_cast<size_t>(n) * n);
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < n; ++j) d[i * n + j] = CloneDistance(m.At(i + 1, j + 1), false);
  std::vector<bool> active(n, true);
  std::vector<uint32_t> size(n, 1), slot(n);
  for (uint32_t i = 0; i < n; ++i) slot[i] = i;
  for (;;) {
    double best = INFINITY;
    uint32_t a = 0, b = 0;
    for (uint32_t i = 1; i < n; ++i)
      for (uint32_t j = 0; j < i; ++j)
        if (active[i] && active[j] && d[i * n + j] < best) best = d[i * n + j], a = i, b = j;
    // a is greater than b whenever a pair is found, so a still at 0 means no active pair was
    // found.
    if (a == 0 || !WithinThreshold(best, t)) break;
    for (uint32_t k = 0; k < n; ++k) {
      if (!active[k] || k == a || k == b) continue;
      const double kb = d[k * n + b], ka = d[k * n + a];
      const double v = rule == CloneLinkage::Nearest ? std::min(kb, ka)
                       : rule == CloneLinkage::Farthest
                           ? std::max(kb, ka)
                           : (size[b] * kb + size[a] * ka) / static_cast<double>(size[a] + size[b]);
      // Only b's row and column change; a's entries are left alone because a is marked inactive
      // next.
      d[k * n + b] = d[b * n + k] = v;
    }
    size[b] += size[a];
    active[a] = false;
    // Individuals of a's cluster move to b, so slot ends up holding one surviving index per group.
    for (auto& s : slot)
      if (s == a) s = b;
  }
  return slot;
}

// Arguments: individuals, linkage rule as its enum value, and threshold choice.
void BM_CloneGroups(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  const auto rule = static_cast<CloneLinkage>(state.range(1));
  const double t = state.range(2) == 0 ? 0.02 : 1.0;  // 1.0: one part of everyone
  const SimilarityMatrix m = FamilyMatrix(n);
  for (auto _ : state) benchmark::DoNotOptimize(CloneGroups(m, false, t, rule));
}
// Every rule runs at 600 and 6000 individuals at 0.02; rules 1 and 2 also run at 2000 with the
// threshold at 1.0.
BENCHMARK(BM_CloneGroups)
    ->ArgsProduct({{600, 6000}, {0, 1, 2}, {0}})
    ->Args({2000, 1, 1})
    ->Args({2000, 2, 1})
    ->Unit(benchmark::kMillisecond);

void BM_PlainCloneGroups(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  const auto rule = static_cast<CloneLinkage>(state.range(1));
  const SimilarityMatrix m = FamilyMatrix(n);
  for (auto _ : state) benchmark::DoNotOptimize(PlainCloneGroups(m, 0.02, rule));
}
BENCHMARK(BM_PlainCloneGroups)->ArgsProduct({{600}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velk
