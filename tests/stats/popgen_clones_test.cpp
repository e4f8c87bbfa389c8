// Clone groups: worked examples of the three threshold rules, and the fast clustering (connected
// parts first, cached nearest clusters) against a plain greedy clustering of the whole matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "stats/popgen/clones.h"
#include "test_support.h"

namespace velk {
namespace {

// A similarity matrix from distances: s = 1 - d.
SimilarityMatrix FromDistances(const std::vector<std::vector<double>>& d) {
  const auto n = static_cast<uint16_t>(d.size());
  SimilarityMatrix m(n);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= i; ++j) m.At(i, j) = 1.0L - static_cast<long double>(d[i - 1][j - 1]);
  return m;
}

// The plain rule: over the whole matrix, join the closest two clusters (the first pair (a, b),
// b < a, in row order among equals), the joined cluster in the place of b, with the distance
// of single (smallest), average (size-weighted mean) or complete (largest) linkage, while that
// distance lies within the threshold. Groups numbered by their first individual.
std::vector<uint32_t> PlainCloneGroups(const SimilarityMatrix& m, double t, CloneLinkage rule) {
  const uint32_t n = m.n;
  std::vector<std::vector<double>> d(n, std::vector<double>(n));
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < n; ++j) d[i][j] = CloneDistance(m.At(i + 1, j + 1), false);
  std::vector<bool> active(n, true);
  std::vector<uint32_t> size(n, 1), slot(n);
  for (uint32_t i = 0; i < n; ++i) slot[i] = i;
  for (;;) {
    double best = INFINITY;
    uint32_t a = 0, b = 0;
    for (uint32_t i = 1; i < n; ++i)
      for (uint32_t j = 0; j < i; ++j)
        if (active[i] && active[j] && d[i][j] < best) best = d[i][j], a = i, b = j;
    if (a == 0 || !WithinThreshold(best, t)) break;
    for (uint32_t k = 0; k < n; ++k) {
      if (!active[k] || k == a || k == b) continue;
      double v = 0;
      switch (rule) {
        case CloneLinkage::Nearest:
          v = std::min(d[k][b], d[k][a]);
          break;
        case CloneLinkage::Farthest:
          v = std::max(d[k][b], d[k][a]);
          break;
        case CloneLinkage::Average:
          v = (size[b] * d[k][b] + size[a] * d[k][a]) / static_cast<double>(size[a] + size[b]);
          break;
      }
      d[k][b] = d[b][k] = v;
    }
    size[b] += size[a];
    active[a] = false;
    for (auto& s : slot)
      if (s == a) s = b;
  }
  std::vector<uint32_t> number(n, UINT32_MAX), group(n);
  uint32_t next = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (number[slot[i]] == UINT32_MAX) number[slot[i]] = next++;
    group[i] = number[slot[i]];
  }
  return group;
}

TEST(CloneGroups, TheThreeRulesOnAChain) {
  // Four individuals on a line at 0, 0.1, 0.2 and 0.5; threshold 0.15. Nearest: the chain of
  // 0.1 steps joins the first three. Farthest: the first two join (0.1); the third is then 0.2
  // from the farther of them. Average: (0.2 + 0.1) / 2 = 0.15 is within, so it joins.
  const std::vector<double> x = {0, 0.1, 0.2, 0.5};
  std::vector<std::vector<double>> d(4, std::vector<double>(4));
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) d[i][j] = std::fabs(x[i] - x[j]);
  const SimilarityMatrix m = FromDistances(d);
  const struct {
    CloneLinkage rule;
    double t;
    std::vector<uint32_t> groups;
  } cases[] = {
      {CloneLinkage::Nearest, 0.15, {0, 0, 0, 1}},
      {CloneLinkage::Average, 0.15, {0, 0, 0, 1}},
      {CloneLinkage::Farthest, 0.15, {0, 0, 1, 2}},
      {CloneLinkage::Average, 0.14, {0, 0, 1, 2}},
      {CloneLinkage::Farthest, 0.2, {0, 0, 0, 1}},
      {CloneLinkage::Nearest, 0.05, {0, 1, 2, 3}},
      {CloneLinkage::Nearest, 0.3, {0, 0, 0, 0}},
      {CloneLinkage::Farthest, 0.3, {0, 0, 0, 1}},
      // The first three join at 0.15; the last is on average (0.5 + 0.4 + 0.3) / 3 = 0.4 away.
      {CloneLinkage::Average, 0.3, {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CloneGroups(m, false, c.t, c.rule), c.groups)
        << static_cast<int>(c.rule) << " " << c.t;
  }
}

TEST(CloneGroups, DistancesHeldAsSuchAndUndefinedEntries) {
  // A Nei-Li matrix holds distances; an undefined entry (NaN) joins nothing.
  SimilarityMatrix m(3);
  m.At(1, 1) = m.At(2, 2) = m.At(3, 3) = 0;
  m.At(2, 1) = 0.05L;
  m.At(3, 1) = NAN;
  m.At(3, 2) = 0.5L;
  EXPECT_EQ(CloneGroups(m, true, 0.1, CloneLinkage::Nearest), (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(CloneGroups(m, true, 1.0, CloneLinkage::Average), (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(CloneGroups(m, true, 1.0, CloneLinkage::Nearest), (std::vector<uint32_t>{0, 0, 0}));
}

TEST(CloneGroups, AgreeWithThePlainClusteringOnRandomAndTiedMatrices) {
  const uint64_t seed = testing::TestSeed();
  std::mt19937_64 gen(seed);
  for (int round = 0; round < 90; ++round) {
    const auto n = static_cast<uint16_t>(2 + gen() % 45);
    // Few distinct values (quarters, eighths) give many ties; otherwise quotients of up to 40
    // loci.
    const uint32_t den = round % 3 == 0 ? 4 : round % 3 == 1 ? 8 : 40;
    std::vector<std::vector<double>> d(n, std::vector<double>(n, 0));
    for (uint16_t i = 0; i < n; ++i)
      for (uint16_t j = 0; j < i; ++j) {
        // Mostly far apart, some near: parts of several sizes.
        const uint32_t k = gen() % 3 == 0 ? gen() % (den / 4 + 1) : gen() % (den + 1);
        d[i][j] = d[j][i] = static_cast<double>(k) / den;
      }
    const SimilarityMatrix m = FromDistances(d);
    for (const double t : {0.0, 0.125, 0.25, 0.3, 0.5, 0.75}) {
      for (const auto rule :
           {CloneLinkage::Nearest, CloneLinkage::Average, CloneLinkage::Farthest}) {
        EXPECT_EQ(CloneGroups(m, false, t, rule), PlainCloneGroups(m, t, rule))
            << "seed " << seed << " round " << round << " t " << t << " rule "
            << static_cast<int>(rule);
      }
    }
  }
}

}  // namespace
}  // namespace velk
