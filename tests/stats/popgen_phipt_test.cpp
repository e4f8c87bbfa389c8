// Pairwise PhiPT against plain computations: each pair's Phi is the one-level AMOVA of the pair
// alone, and each p-value counts the permutations of a plain sum over every pair of the permuted
// pair design; the same results on one and two threads.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "amova_reference.h"
#include "stats/popgen/phipt.h"

namespace velk {
namespace {

using amova_reference::Band;
using amova_reference::RandomBands;

// The distances among the members of a pair, as their own matrix.
AmovaDistances SubDistances(const AmovaDistances& d, const std::vector<uint32_t>& members) {
  AmovaDistances s;
  s.n = static_cast<uint32_t>(members.size());
  s.tri.resize(AmovaDistances::Index(s.n, 0));
  for (uint32_t i = 1; i < s.n; ++i)
    for (uint32_t j = 0; j < i; ++j)
      s.tri[AmovaDistances::Index(i, j)] = d.At(members[i], members[j]);
  return s;
}

// PhiPT of the pair design under permutation k of test t, summing every pair of the permuted
// design.
long double PlainPairPhi(const AmovaDistances& d, const AmovaDesign& design, uint64_t seed,
                         uint32_t t, uint32_t k) {
  AmovaDesign perm = design;
  PermuteAmovaDesign(design, AmovaScheme::IndividualsAmongAll, seed, t, k, perm.pop, perm.region);
  std::vector<long double> sum(2, 0);
  std::vector<uint32_t> count(2, 0);
  long double total = 0;
  for (uint32_t i = 0; i < d.n; ++i) {
    ++count[perm.pop[i]];
    for (uint32_t j = 0; j < i; ++j) {
      total += d.At(i, j);
      if (perm.pop[i] == perm.pop[j]) sum[perm.pop[i]] += d.At(i, j);
    }
  }
  return AmovaTableFromSsd(perm, total / d.n, 0, sum[0] / count[0] + sum[1] / count[1]).phi[0];
}

// p of each pair from plain permuted Phi values, as RunPairwisePhipt counts them.
std::vector<long double> PlainPValues(const AmovaDistances& d, const AmovaDesign& design,
                                      const std::vector<long double>& phi, uint32_t perms,
                                      uint64_t seed) {
  std::vector<long double> p;
  for (uint32_t a = 1; a < design.pops; ++a)
    for (uint32_t b = 0; b < a; ++b) {
      const PairDesign pair = PairOf(design, a, b);
      const AmovaDistances sub = SubDistances(d, pair.members);
      const uint32_t t = static_cast<uint32_t>(PairwisePhiptResult::PairIndex(a, b));
      const long double observed = phi[t];
      uint32_t extreme = 0;
      for (uint32_t k = 0; k < perms; ++k)
        extreme += PlainPairPhi(sub, pair.design, seed, t, k) >= observed - 1e-11L;
      p.push_back(static_cast<long double>(extreme + 1) / (perms + 1));
    }
  return p;
}

TEST(PairwisePhipt, WorkedExampleAsInAmova) {
  // Pop1 and Pop2 are AMOVA's worked example (Phi_PT = 53 / 86); Pop3 copies Pop2's bands, so
  // Pop2 and Pop3 differ in nothing but their individuals.
  const Band band({"1100", "1110", "1000", "0011", "0111", "0011", "0111"});
  AmovaDesign design;
  design.pops = 3;
  design.pop = {0, 0, 0, 1, 1, 2, 2};
  const auto dist = AmovaDistanceMatrix(band.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(dist.distances);
  const PairwisePhiptResult r = RunPairwisePhipt(*dist.distances, design, {0, 1, 1});
  ASSERT_EQ(r.phi.size(), 3u);
  EXPECT_NEAR(r.Phi(1, 0), 53.0L / 86, 1e-15L);
  EXPECT_NEAR(r.Phi(0, 1), 53.0L / 86, 1e-15L);
  // Pop2 and Pop3: the distance is 1 within each, 0 or 1 between (sum 2): SSD total 4 / 4 = 1,
  // SSD within 1/2 + 1/2 = 1, so sigma_w = 1/2, n0 = 2, sigma_a = (0 - 1/2) / 2 = -1/4 and
  // PhiPT = -1/4 / (1/4) = -1.
  EXPECT_NEAR(r.Phi(2, 1), -1.0L, 1e-15L);
  EXPECT_TRUE(r.p.empty());
}

TEST(PairwisePhipt, EachPairIsTheAmovaOfThePairAlone) {
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    const uint32_t n = 24 + rng() % 20;
    // Missing cells for the pairwise rule; complete loci need some loci without them.
    const Band band = RandomBands(rng, n, 30, 0.45, round % 3 == 2 ? 0.002 : round % 2 ? 0.1 : 0);
    AmovaDesign design = amova_reference::RandomDesign(rng, n, false);
    const auto dist = AmovaDistanceMatrix(
        band.View(), round % 3 == 2 ? AmovaMissing::CompleteLoci : AmovaMissing::Pairwise);
    ASSERT_TRUE(dist.distances);
    const PairwisePhiptResult r = RunPairwisePhipt(*dist.distances, design, {0, 1, 1});
    for (uint32_t a = 1; a < design.pops; ++a)
      for (uint32_t b = 0; b < a; ++b) {
        const PairDesign pair = PairOf(design, a, b);
        const AmovaResult amova =
            RunAmova(SubDistances(*dist.distances, pair.members), pair.design, {0, 1, 1});
        EXPECT_NEAR(r.Phi(a, b), amova.table.phi[0], 1e-13L) << round << " " << a << " " << b;
      }
  }
}

TEST(PairwisePhipt, PValuesAgreeWithAPlainCountOnOneAndTwoThreads) {
  std::mt19937 rng(11);
  struct Case {
    uint32_t n, L;
    double presence;
  };
  // Random bands; then few loci and many equal distances, so that permuted values often tie
  // with the observed one.
  for (const Case c : {Case{30, 40, 0.4}, Case{26, 3, 0.5}, Case{20, 1, 0.5}}) {
    const Band band = RandomBands(rng, c.n, c.L, c.presence, 0);
    AmovaDesign design = amova_reference::RandomDesign(rng, c.n, false);
    const auto dist = AmovaDistanceMatrix(band.View(), AmovaMissing::Pairwise);
    ASSERT_TRUE(dist.distances);
    const uint32_t perms = 199;
    const PairwisePhiptResult one = RunPairwisePhipt(*dist.distances, design, {perms, 5, 1});
    const PairwisePhiptResult two = RunPairwisePhipt(*dist.distances, design, {perms, 5, 2});
    ASSERT_EQ(one.p.size(), two.p.size());
    for (size_t q = 0; q < one.p.size(); ++q)
      if (!std::isnan(one.p[q])) {
        EXPECT_EQ(one.p[q], two.p[q]);
      }
    EXPECT_EQ(one.done, static_cast<uint64_t>(one.phi.size()) * perms);
    const std::vector<long double> plain = PlainPValues(*dist.distances, design, one.phi, perms, 5);
    ASSERT_EQ(one.p.size(), plain.size());
    for (size_t q = 0; q < plain.size(); ++q)
      if (std::isnan(one.phi[q]))
        EXPECT_TRUE(std::isnan(one.p[q]));
      else
        EXPECT_EQ(one.p[q], plain[q]) << c.n << " pair " << q;
  }
}

TEST(PairwisePhipt, StrongStructureIsDetectedAndCancelStops) {
  std::vector<std::string> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(i % 2 ? "11110000" : "11100000");
  for (int i = 0; i < 10; ++i) rows.push_back(i % 2 ? "00001111" : "00011111");
  const Band band(rows);
  AmovaDesign design;
  design.pops = 2;
  for (int i = 0; i < 20; ++i) design.pop.push_back(i < 10 ? 0 : 1);
  const auto dist = AmovaDistanceMatrix(band.View(), AmovaMissing::Pairwise);
  const PairwisePhiptResult r = RunPairwisePhipt(*dist.distances, design, {999, 3, 2});
  EXPECT_GT(r.phi[0], 0.8L);
  EXPECT_EQ(r.p[0], 1.0L / 1000);
  const PairwisePhiptResult stopped = RunPairwisePhipt(
      *dist.distances, design, {999, 3, 1}, [](uint64_t done, uint64_t) { return done < 100; });
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_LT(stopped.done, 999u);
}

}  // namespace
}  // namespace velk
