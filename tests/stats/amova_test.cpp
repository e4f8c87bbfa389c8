// AMOVA computation: the distances under both missing-data rules, the variance table (a worked
// example by hand, and sums of squares against centroid deviations), the permutation tests
// against a plain computation, and the same results on one and two threads.
#include "stats/amova.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "amova_reference.h"
#include "test_support.h"

namespace velk {
namespace {

using amova_reference::Band;
using amova_reference::PlainDistance;
using amova_reference::PlainPermutedPhi;
using amova_reference::RandomBands;

// Five individuals over four loci, Pop1 = {a, b, c}, Pop2 = {d, e}.
//   a 1100   b 1110   c 1000   d 0011   e 0111
// Differences: ab 1, ac 1, bc 2 (within Pop1: 4); de 1 (within Pop2: 1);
// ad 4, ae 3, bd 3, be 2, cd 3, ce 4 (between: 19); all pairs 24.
const std::vector<std::string> kWorked = {"1100", "1110", "1000", "0011", "0111"};
const AmovaDesign kWorkedDesign{{0, 0, 0, 1, 1}, {}, 2, 0};

TEST(AmovaWorkedExample, TableByHand) {
  const Band m(kWorked);
  const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(dist.distances);
  EXPECT_EQ(dist.distances->tri, (std::vector<double>{1, 1, 2, 4, 3, 3, 3, 2, 4, 1}));
  AmovaOptions o;
  o.permutations = 0;
  const AmovaResult r = RunAmova(*dist.distances, kWorkedDesign, o);
  EXPECT_TRUE(r.p.empty());
  const AmovaTable& t = r.table;
  // SSD total = 24 / 5; within = 4 / 3 + 1 / 2 = 11 / 6; among = 24 / 5 - 11 / 6 = 89 / 30.
  // n0 = (5 - (3^2 + 2^2) / 5) / 1 = 2.4; sigma_w = (11 / 6) / 3 = 11 / 18;
  // sigma_a = (89 / 30 - 11 / 18) / 2.4 = 53 / 54; total 86 / 54; Phi_PT = 53 / 86.
  const long double eps = 1e-15L;
  EXPECT_EQ(t.df, (std::vector<long double>{1, 3, 4}));
  EXPECT_NEAR(t.ssd[0], 89.0L / 30, eps);
  EXPECT_NEAR(t.ssd[1], 11.0L / 6, eps);
  EXPECT_NEAR(t.ssd[2], 24.0L / 5, eps);
  EXPECT_NEAR(t.msd[0], 89.0L / 30, eps);
  EXPECT_NEAR(t.msd[1], 11.0L / 18, eps);
  EXPECT_NEAR(t.msd[2], 24.0L / 20, eps);
  EXPECT_NEAR(t.sigma[0], 53.0L / 54, eps);
  EXPECT_NEAR(t.sigma[1], 33.0L / 54, eps);
  EXPECT_NEAR(t.sigma[2], 86.0L / 54, eps);
  EXPECT_NEAR(t.percent[0], 100 * 53.0L / 86, 1e-12L);
  EXPECT_NEAR(t.percent[1], 100 * 33.0L / 86, 1e-12L);
  ASSERT_EQ(t.phi.size(), 1u);
  EXPECT_NEAR(t.phi[0], 53.0L / 86, eps);
}

// The ten ways to split the five individuals 3 + 2 are equally likely under the permutations;
// the exact p-value is the share of splits whose Phi is at least the observed one.
TEST(AmovaWorkedExample, PValueAgreesWithTheExactEnumeration) {
  const Band m(kWorked);
  const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(dist.distances);
  const long double observed = 53.0L / 86;
  int extreme = 0;
  for (int x = 0; x < 5; ++x)
    for (int y = x + 1; y < 5; ++y) {
      AmovaDesign split{{0, 0, 0, 0, 0}, {}, 2, 0};
      split.pop[x] = split.pop[y] = 1;
      AmovaOptions none;
      none.permutations = 0;
      extreme += RunAmova(*dist.distances, split, none).table.phi[0] >= observed - 1e-12L;
    }
  const double exact = extreme / 10.0;
  AmovaOptions o;
  o.permutations = 20000;
  o.seed = 77;
  const AmovaResult r = RunAmova(*dist.distances, kWorkedDesign, o);
  ASSERT_EQ(r.p.size(), 1u);
  const double sd = std::sqrt(exact * (1 - exact) / o.permutations);
  EXPECT_NEAR(static_cast<double>(r.p[0]), exact, 5 * sd + 1e-4) << "exact " << exact;
}

TEST(AmovaDistances, MissingDataRulesByHand) {
  // a and b both scored loci 1, 3, 4 and differ at 3: 1 x 4 / 3. a and c share loci 1 and 4
  // and differ at 4: 1 x 4 / 2. b and c share 1, 2, 4 and differ at 2 and 4: 2 x 4 / 3.
  const Band m({"1?00", "1110", "10?1"});
  const auto pairwise = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(pairwise.distances);
  EXPECT_EQ(pairwise.loci_used, 4u);
  EXPECT_EQ(pairwise.distances->At(0, 1), 1.0 * 4 / 3);
  EXPECT_EQ(pairwise.distances->At(0, 2), 1.0 * 4 / 2);
  EXPECT_EQ(pairwise.distances->At(2, 1), 2.0 * 4 / 3);
  // Complete loci are 1 and 4 only: ab 0, ac 1, bc 1.
  const auto complete = AmovaDistanceMatrix(m.View(), AmovaMissing::CompleteLoci);
  ASSERT_TRUE(complete.distances);
  EXPECT_EQ(complete.loci_used, 2u);
  EXPECT_EQ(complete.distances->tri, (std::vector<double>{0, 1, 1}));
}

TEST(AmovaDistances, UndefinedPairsAreNamedAndNothingIsMade) {
  const struct {
    std::vector<std::string> rows;
    AmovaMissing rule;
    AmovaDistanceProblem::Kind kind;
    uint32_t a, b;
  } cases[] = {
      {{"10??", "1100", "??01", "0?1?"},
       AmovaMissing::Pairwise,
       AmovaDistanceProblem::Kind::NoSharedLocus,
       0,
       2},
      {{"1100", "?1?0", "1?0?", "0101"},
       AmovaMissing::Pairwise,
       AmovaDistanceProblem::Kind::NoSharedLocus,
       1,
       2},
      {{"1?00", "11?0", "?10?"},
       AmovaMissing::CompleteLoci,
       AmovaDistanceProblem::Kind::NoCompleteLocus,
       0,
       0},
  };
  for (const auto& c : cases) {
    const Band m(c.rows);
    const auto r = AmovaDistanceMatrix(m.View(), c.rule);
    EXPECT_FALSE(r.distances) << c.rows[0];
    EXPECT_EQ(r.problem.kind, c.kind) << c.rows[0];
    EXPECT_EQ(r.problem.a, c.a) << c.rows[0];
    EXPECT_EQ(r.problem.b, c.b) << c.rows[0];
  }
}

TEST(AmovaDistances, PackedCountsEqualThePlainCount) {
  const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
  std::mt19937 rng(seed);
  const struct {
    uint32_t n, L;
    double missing;
  } shapes[] = {{2, 1, 0}, {9, 63, 0.05}, {17, 64, 0.1}, {33, 130, 0.2}, {70, 200, 0.02}};
  for (const auto& s : shapes) {
    const Band m = RandomBands(rng, s.n, s.L, 0.4, s.missing);
    for (AmovaMissing rule : {AmovaMissing::Pairwise, AmovaMissing::CompleteLoci}) {
      const auto r = AmovaDistanceMatrix(m.View(), rule);
      if (!r.distances) continue;  // a random pair without a shared locus
      for (uint32_t i = 0; i < s.n; ++i)
        for (uint32_t j = 0; j < i; ++j)
          ASSERT_EQ(r.distances->At(i, j), PlainDistance(m.View(), rule, i, j))
              << "seed " << seed << " n " << s.n << " pair " << i << "," << j;
    }
  }
}

// Squared Euclidean distances make every SSD the sum of squared deviations from the centroids
// of the groups: an independent way to the same sums.
long double CentroidSsd(const Band& m, const std::vector<uint32_t>& group, uint32_t groups) {
  const MatrixView v = m.View();
  long double ssd = 0;
  for (uint32_t g = 0; g < groups; ++g) {
    for (uint32_t l = 1; l <= v.L; ++l) {
      long double sum = 0, count = 0;
      for (uint32_t i = 0; i < v.n; ++i)
        if (group[i] == g) sum += v.At(i + 1, l), ++count;
      const long double mean = sum / count;
      for (uint32_t i = 0; i < v.n; ++i)
        if (group[i] == g) ssd += (v.At(i + 1, l) - mean) * (v.At(i + 1, l) - mean);
    }
  }
  return ssd;
}

TEST(AmovaTable, SumsOfSquaresEqualCentroidDeviations) {
  const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
  std::mt19937 rng(seed);
  for (int round = 0; round < 6; ++round) {
    const uint32_t n = 12 + rng() % 30;
    const Band m = RandomBands(rng, n, 5 + rng() % 90, 0.4, 0);
    const AmovaDesign design = amova_reference::RandomDesign(rng, n, round % 2 == 1);
    const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
    ASSERT_TRUE(dist.distances);
    AmovaOptions o;
    o.permutations = 0;
    const AmovaTable t = RunAmova(*dist.distances, design, o).table;
    const std::vector<uint32_t> all(n, 0);
    const long double total = CentroidSsd(m, all, 1);
    const long double within = CentroidSsd(m, design.pop, design.pops);
    EXPECT_NEAR(t.ssd.back(), total, 1e-9L * (1 + total)) << "seed " << seed;
    if (design.TwoLevels()) {
      std::vector<uint32_t> region(n);
      for (uint32_t i = 0; i < n; ++i) region[i] = design.region[design.pop[i]];
      const long double wr = CentroidSsd(m, region, design.regions);
      EXPECT_NEAR(t.ssd[0], total - wr, 1e-9L * (1 + total)) << "seed " << seed;
      EXPECT_NEAR(t.ssd[1], wr - within, 1e-9L * (1 + total)) << "seed " << seed;
      EXPECT_NEAR(t.ssd[2], within, 1e-9L * (1 + total)) << "seed " << seed;
      EXPECT_NEAR(t.sigma[3], t.sigma[0] + t.sigma[1] + t.sigma[2], 1e-12L);
    } else {
      EXPECT_NEAR(t.ssd[0], total - within, 1e-9L * (1 + total)) << "seed " << seed;
      EXPECT_NEAR(t.ssd[1], within, 1e-9L * (1 + total)) << "seed " << seed;
    }
  }
}

TEST(AmovaTable, ZeroVarianceGivesNanPhiAndNanP) {
  const Band m({"101", "101", "101", "101"});
  const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(dist.distances);
  AmovaOptions o;
  o.permutations = 19;
  const AmovaResult r = RunAmova(*dist.distances, {{0, 0, 1, 1}, {}, 2, 0}, o);
  ASSERT_EQ(r.p.size(), 1u);
  EXPECT_TRUE(std::isnan(r.table.phi[0]));
  EXPECT_TRUE(std::isnan(r.p[0]));
}

TEST(AmovaPermutations, EachSchemeKeepsWhatItMustKeep) {
  const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
  std::mt19937 rng(seed);
  const AmovaDesign d = amova_reference::RandomDesign(rng, 40, true);
  std::vector<uint32_t> pop, region;
  auto sorted = [](std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (uint32_t k = 0; k < 20; ++k) {
    PermuteAmovaDesign(d, AmovaScheme::IndividualsAmongAll, 5, 2, k, pop, region);
    EXPECT_EQ(sorted(pop), sorted(d.pop)) << "seed " << seed;
    EXPECT_EQ(region, d.region);
    PermuteAmovaDesign(d, AmovaScheme::IndividualsWithinRegions, 5, 1, k, pop, region);
    EXPECT_EQ(sorted(pop), sorted(d.pop));
    for (size_t i = 0; i < pop.size(); ++i)
      EXPECT_EQ(d.region[pop[i]], d.region[d.pop[i]]) << "seed " << seed << " individual " << i;
    PermuteAmovaDesign(d, AmovaScheme::PopsAmongRegions, 5, 0, k, pop, region);
    EXPECT_EQ(pop, d.pop);
    EXPECT_EQ(sorted(region), sorted(d.region));
  }
  // Another permutation number or seed draws another stream.
  std::vector<uint32_t> other;
  PermuteAmovaDesign(d, AmovaScheme::IndividualsAmongAll, 5, 2, 0, pop, region);
  PermuteAmovaDesign(d, AmovaScheme::IndividualsAmongAll, 5, 2, 1, other, region);
  EXPECT_NE(pop, other);
  PermuteAmovaDesign(d, AmovaScheme::IndividualsAmongAll, 6, 2, 0, other, region);
  EXPECT_NE(pop, other);
}

// Every arrangement a scheme allows is drawn, and about equally often: a shuffle that skipped a
// swap or drew from too few positions would never reach some of them.
TEST(AmovaPermutations, EveryArrangementIsDrawnAboutEquallyOften) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  const struct {
    const char* what;
    AmovaDesign design;
    AmovaScheme scheme;
    size_t arrangements;
  } cases[] = {
      // Distinct labels, so that an arrangement is a permutation of the positions.
      {"four individuals among all",
       {{0, 1, 2, 3}, {}, 4, 0},
       AmovaScheme::IndividualsAmongAll,
       24},
      {"four populations among regions",
       {{0, 1, 2, 3}, {0, 1, 2, 3}, 4, 4},
       AmovaScheme::PopsAmongRegions,
       24},
      // Two regions of three individuals each: 3! arrangements within each.
      {"individuals within two regions",
       {{0, 1, 2, 3, 4, 5}, {0, 1, 0, 1, 0, 1}, 6, 2},
       AmovaScheme::IndividualsWithinRegions,
       36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    constexpr uint32_t kPerArrangement = 200;
    const uint32_t draws = static_cast<uint32_t>(c.arrangements) * kPerArrangement;
    std::map<std::vector<uint32_t>, uint32_t> seen;
    std::vector<uint32_t> pop, region;
    for (uint32_t k = 0; k < draws; ++k) {
      PermuteAmovaDesign(c.design, c.scheme, seed, 0, k, pop, region);
      ++seen[c.scheme == AmovaScheme::PopsAmongRegions ? region : pop];
    }
    EXPECT_EQ(seen.size(), c.arrangements);
    // Six standard deviations either side: a fair shuffle strays that far about once in 10^8.
    const double spread = 6 * std::sqrt(double{kPerArrangement});
    for (const auto& [arrangement, count] : seen)
      EXPECT_NEAR(count, kPerArrangement, spread) << ::testing::PrintToString(arrangement);
  }
}

TEST(AmovaPermutations, FastPhiEqualsThePlainComputation) {
  const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
  std::mt19937 rng(seed);
  for (bool two : {false, true}) {
    for (double missing : {0.0, 0.08}) {
      const uint32_t n = 20 + rng() % 25;
      const Band m = RandomBands(rng, n, 40, 0.4, missing);
      const AmovaDesign design = amova_reference::RandomDesign(rng, n, two);
      const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
      ASSERT_TRUE(dist.distances);
      AmovaOptions o;
      o.permutations = 30;
      o.seed = rng();
      std::vector<std::vector<long double>> stats;
      const AmovaResult r = RunAmova(*dist.distances, design, o, {}, &stats);
      const auto schemes = AmovaSchemes(design);
      ASSERT_EQ(stats.size(), schemes.size());
      for (uint32_t t = 0; t < schemes.size(); ++t) {
        uint64_t extreme = 0;
        for (uint32_t k = 0; k < o.permutations; ++k) {
          const long double plain =
              PlainPermutedPhi(*dist.distances, design, schemes[t], o.seed, t, k);
          ASSERT_NEAR(stats[t][k], plain, 1e-12L)
              << "seed " << seed << " test " << t << " permutation " << k;
          extreme += plain >= r.table.phi[t] - 1e-11L;
        }
        EXPECT_EQ(r.p[t], static_cast<long double>(extreme + 1) / (o.permutations + 1))
            << "seed " << seed;
      }
    }
  }
}

TEST(AmovaPermutations, OneAndTwoThreadsGiveTheSameResults) {
  const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
  std::mt19937 rng(seed);
  for (bool two : {false, true}) {
    const Band m = RandomBands(rng, 60, 50, 0.4, 0.05);
    const AmovaDesign design = amova_reference::RandomDesign(rng, 60, two);
    const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
    ASSERT_TRUE(dist.distances);
    AmovaOptions o;
    o.permutations = 99;
    o.seed = 12345;
    std::vector<std::vector<long double>> one_stats, two_stats;
    o.threads = 1;
    const AmovaResult one = RunAmova(*dist.distances, design, o, {}, &one_stats);
    o.threads = 2;
    const AmovaResult two_r = RunAmova(*dist.distances, design, o, {}, &two_stats);
    EXPECT_EQ(one_stats, two_stats) << "seed " << seed;
    EXPECT_EQ(one.p, two_r.p) << "seed " << seed;
    EXPECT_EQ(one.done, o.permutations * one.table.phi.size());
  }
}

TEST(AmovaPermutations, ClearStructureGivesTheSmallestPValue) {
  // Two regions of two populations each; populations and regions differ at their own loci.
  std::vector<std::string> rows;
  AmovaDesign d;
  d.pops = 4;
  d.regions = 2;
  d.region = {0, 0, 1, 1};
  const char* profiles[] = {"1111000000000000", "1111111100000000", "0000000011110000",
                            "0000000011111111"};
  std::mt19937 rng(3);
  for (uint32_t p = 0; p < 4; ++p)
    for (int k = 0; k < 8; ++k) {
      std::string row = profiles[p];
      row[rng() % row.size()] ^= 1;  // one flipped band for variation within
      rows.push_back(row);
      d.pop.push_back(p);
    }
  const Band m(rows);
  const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(dist.distances);
  AmovaOptions o;
  o.permutations = 99;
  o.seed = 1;
  const AmovaResult r = RunAmova(*dist.distances, d, o);
  // Whole populations among regions: only 3 distinct splits of 4 populations into 2 + 2, so
  // the observed one recurs in about a third of the permutations.
  EXPECT_GT(r.p[0], 0.15L);
  EXPECT_EQ(r.p[1], 0.01L);
  EXPECT_EQ(r.p[2], 0.01L);
  EXPECT_GT(r.table.phi[0], 0.5L);
}

TEST(AmovaPermutations, ProgressCanCancel) {
  const Band m(kWorked);
  const auto dist = AmovaDistanceMatrix(m.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(dist.distances);
  AmovaOptions o;
  o.permutations = 1000;
  o.threads = 1;  // on more threads a helper may finish everything before the third report
  uint64_t calls = 0, last = 0;
  const AmovaResult r =
      RunAmova(*dist.distances, kWorkedDesign, o, [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 1000u);
        EXPECT_GE(done, last);
        last = done;
        return ++calls < 3;
      });
  EXPECT_TRUE(r.cancelled);
  EXPECT_LT(r.done, 1000u);
  EXPECT_TRUE(r.p.empty());
}

}  // namespace
}  // namespace velk
