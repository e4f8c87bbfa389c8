// Gene diversity, Fst and band patterns against plain references written from the papers'
// formulas: per-cell loops, closed forms and numerical integration of Zhivotovsky's posterior.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "stats/popgen/bands.h"
#include "stats/popgen/diversity.h"
#include "test_support.h"

namespace velk {
namespace {

// Zhivotovsky's posterior under a uniform prior on q, integrated numerically (Simpson's rule
// over q): likelihood (q^2)^a (1 - q^2)^(n - a).
AlleleEstimate PosteriorByIntegration(uint32_t absent, uint32_t n) {
  // Results are cached per (absent, n) for the life of the test binary, since the nested loops
  // below ask for the same cells once per estimator pass and again for every locus.
  static std::map<std::pair<uint32_t, uint32_t>, AlleleEstimate> done;
  if (const auto it = done.find({absent, n}); it != done.end()) return it->second;
  // Simpson's rule needs an even number of intervals; the common h/3 factor is left out because it
  // cancels in m1 / z and m2 / z.
  const int steps = 20000;
  long double z = 0, m1 = 0, m2 = 0;
  for (int k = 0; k <= steps; ++k) {
    const long double q = static_cast<long double>(k) / steps;
    // Weights 1, 4, 2, 4, ..., 2, 4, 1: odd k get 4, inner even k get 2.
    const long double w = (k == 0 || k == steps) ? 1 : (k % 2 ? 4 : 2);
    // std::pow(0, 0) is 1, so absent = 0 or absent = n still give a finite likelihood at the end
    // points.
    const long double like = std::pow(q * q, absent) * std::pow(1 - q * q, n - absent);
    z += w * like, m1 += w * like * q, m2 += w * like * q * q;
  }
  // Posterior mean E[q] and variance E[q^2] - E[q]^2.
  return done[{absent, n}] = {m1 / z, m2 / z - (m1 / z) * (m1 / z)};
}

// The reference estimates for Fis 0: square root and its delta-method variance (1 - x) / (4N);
// Lynch & Milligan's q = x^1/2 (1 - Var(x) / (8 x^2))^-1, Var(x) = x (1 - x) / N.
AlleleEstimate Reference(AlleleEstimator e, uint32_t absent, uint32_t n) {
  if (e == AlleleEstimator::Bayesian) return PosteriorByIntegration(absent, n);
  // With no band-absent individual the square-root and Lynch & Milligan estimates are q = 0 with
  // variance 0; the Bayesian posterior is handled above because its mean stays positive.
  if (absent == 0) return {0, 0};
  const long double x = static_cast<long double>(absent) / n;
  const long double var = (1 - x) / (4 * n);
  if (e == AlleleEstimator::SquareRoot) return {std::sqrt(x), var};
  const long double var_x = x * (1 - x) / n;
  // For example, 5 absent of 20 gives x = 0.25 and Var(x) = 0.009375, so q = 0.5 / (1 - 0.009375 /
  // 0.5) = 0.5 / 0.98125 ≈ 0.5096; at x = 1, Var(x) is 0 and q is 1.
  return {std::sqrt(x) / (1 - var_x / (8 * x * x)), var};
}

TEST(AlleleEstimates, MatchThePapersFormulas) {
  // The sample sizes below go up to 60, the number the ratio table is built with.
  const GammaRatios ratios(60);
  for (AlleleEstimator e :
       {AlleleEstimator::SquareRoot, AlleleEstimator::LynchMilligan, AlleleEstimator::Bayesian})
    for (uint32_t n : {1u, 2u, 5u, 13u, 60u})
      for (uint32_t a = 0; a <= n; ++a) {
        // Lynch & Milligan's estimate is compared only from the minimum number of band-absent
        // individuals upward.
        if (e == AlleleEstimator::LynchMilligan && a < kLynchMilliganMinAbsent) continue;
        const AlleleEstimate got = EstimateNullAllele(e, a, n, 0, &ratios);
        const AlleleEstimate want = Reference(e, a, n);
        SCOPED_TRACE(::testing::Message() << static_cast<int>(e) << " " << a << "/" << n);
        EXPECT_NEAR(static_cast<double>(got.q), static_cast<double>(want.q), 1e-9);
        EXPECT_NEAR(static_cast<double>(got.var), static_cast<double>(want.var), 1e-9);
      }
}

TEST(AlleleEstimates, FisSolvesTheInbredPhenotypeFrequency) {
  // The band-absent frequency under inbreeding F is (1 - F) q^2 + F q.
  for (long double f : {0.1L, 0.5L, 0.9L, 1.0L})
    for (uint32_t a : {1u, 4u, 9u, 20u}) {
      const long double x = a / 20.0L;
      // The square-root estimator is called with no ratio table, which the Fis case does not use
      // here.
      const AlleleEstimate e = EstimateNullAllele(AlleleEstimator::SquareRoot, a, 20, f, nullptr);
      EXPECT_NEAR(static_cast<double>((1 - f) * e.q * e.q + f * e.q), static_cast<double>(x),
                  1e-15);
      // Lynch & Milligan's correction raises the square root (a concave function of x, so biased
      // downwards) and vanishes at F = 1, where the phenotype frequency is the allele frequency.
      const AlleleEstimate lm =
          EstimateNullAllele(AlleleEstimator::LynchMilligan, a, 20, f, nullptr);
      // At a = 20 every individual lacks the band and q must be 1; at F = 1 the correction
      // vanishes and q equals x.
      if (f < 1 && a < 20)
        EXPECT_GT(lm.q, e.q);
      else if (f < 1)
        EXPECT_EQ(lm.q, 1);
      else
        EXPECT_EQ(lm.q, x);
    }
}

// Everything of RunGeneDiversity computed cell by cell, as the formulas read.
struct Plain {
  // Per population: mean 2pq and its unbiased form with their standard errors over loci, Shannon
  // index, band frequency and count of polymorphic loci.
  std::vector<long double> hj, uhj, hj_se, uhj_se, sh, band;
  std::vector<uint32_t> poly;
  long double ht = 0, hw = 0, fst = 0;
  // Kept locus by locus so the bootstrap test can resum them over resampled loci.
  std::vector<long double> ht_l, hw_l;  // per used locus
  // One entry per pair (j, k) with k < j, in the order (1,0), (2,0), (2,1), (3,0) and so on.
  std::vector<long double> identity, distance, unbiased;
  uint32_t used = 0;
};

// cells holds 0 or 1 per individual, and 9 for a missing score; pop maps each individual to a
// population index below pops.
Plain PlainDiversity(const std::vector<std::vector<uint8_t>>& cells /*[locus][indiv]*/,
                     const std::vector<uint32_t>& pop, uint32_t pops, AlleleEstimator e) {
  Plain r;
  r.hj.assign(pops, 0), r.uhj.assign(pops, 0), r.sh.assign(pops, 0), r.band.assign(pops, 0);
  r.poly.assign(pops, 0);
  std::vector<std::vector<long double>> h(pops), uh(pops);
  // Nei's sums over loci: jx[j] of p^2 + q^2, jux[j] of 1 - unbiased 2pq, jxy[j][k] of p_j p_k +
  // q_j q_k.
  std::vector<long double> jx(pops, 0), jux(pops, 0);
  std::vector<std::vector<long double>> jxy(pops, std::vector<long double>(pops, 0));
  for (const auto& locus : cells) {
    std::vector<uint32_t> present(pops, 0), scored(pops, 0);
    for (size_t i = 0; i < locus.size(); ++i)
      if (locus[i] != 9) ++scored[pop[i]], present[pop[i]] += locus[i];
    // A locus is used only if every population has a scored individual there, and under Lynch &
    // Milligan only if every population also has at least 3 band-absent individuals.
    bool keep = true;
    for (uint32_t j = 0; j < pops; ++j) {
      keep &= scored[j] > 0;
      if (e == AlleleEstimator::LynchMilligan) keep &= scored[j] - present[j] >= 3;
    }
    if (!keep) continue;
    ++r.used;
    std::vector<AlleleEstimate> q(pops);
    long double qbar = 0, vbar = 0, hw = 0;
    for (uint32_t j = 0; j < pops; ++j) {
      q[j] = Reference(e, scored[j] - present[j], scored[j]);
      const long double p = 1 - q[j].q;
      h[j].push_back(2 * p * q[j].q);
      uh[j].push_back(2 * p * q[j].q + 2 * q[j].var);
      r.band[j] += static_cast<long double>(present[j]) / scored[j];
      // Uses the convention 0 ln 0 = 0, so a population fixed for one state adds nothing.
      r.sh[j] -= (p > 0 ? p * std::log(p) : 0) + (q[j].q > 0 ? q[j].q * std::log(q[j].q) : 0);
      // Polymorphic means both the band and the null allele have frequency at least 5 %.
      r.poly[j] += p >= 0.05L && q[j].q >= 0.05L;
      jx[j] += p * p + q[j].q * q[j].q;
      jux[j] += 1 - uh[j].back();
      // vbar is the variance of the mean of the population q's: the sum of their variances divided
      // by pops squared.
      qbar += q[j].q / pops, vbar += q[j].var / (pops * pops), hw += uh[j].back() / pops;
    }
    for (uint32_t j = 0; j < pops; ++j)
      for (uint32_t k = 0; k < pops; ++k)
        jxy[j][k] += (1 - q[j].q) * (1 - q[k].q) + q[j].q * q[k].q;
    r.ht_l.push_back(2 * qbar * (1 - qbar) + 2 * vbar);
    r.hw_l.push_back(hw);
  }
  // Standard error is the sample standard deviation divided by the square root of the count, so at
  // least two used loci are needed.
  auto mean_se = [&](const std::vector<long double>& v, long double& mean, long double& se) {
    mean = 0;
    for (long double x : v) mean += x / v.size();
    long double ss = 0;
    for (long double x : v) ss += (x - mean) * (x - mean);
    se = std::sqrt(ss / (v.size() - 1) / v.size());
  };
  r.hj_se.assign(pops, 0), r.uhj_se.assign(pops, 0);
  for (uint32_t j = 0; j < pops; ++j) {
    mean_se(h[j], r.hj[j], r.hj_se[j]);
    mean_se(uh[j], r.uhj[j], r.uhj_se[j]);
    r.sh[j] /= r.used, r.band[j] /= r.used;
  }
  for (size_t k = 0; k < r.ht_l.size(); ++k) r.ht += r.ht_l[k] / r.used, r.hw += r.hw_l[k] / r.used;
  // Fst is (Ht - Hw) / Ht from the means over used loci.
  r.fst = (r.ht - r.hw) / r.ht;
  for (uint32_t j = 1; j < pops; ++j)
    for (uint32_t k = 0; k < j; ++k) {
      const long double i = jxy[j][k] / std::sqrt(jx[j] * jx[k]);
      r.identity.push_back(i);
      r.distance.push_back(-std::log(i));
      r.unbiased.push_back(-std::log(jxy[j][k] / std::sqrt(jux[j] * jux[k])));
    }
  return r;
}

// Random band data with missing cells, population frequencies apart, individuals of the
// populations interleaved so that the counting runs are short.
struct Data {
  // Flattened locus after locus: cell (locus l, individual i) sits at l * n + i, the indexing used
  // when private bands are forced below.
  std::vector<uint8_t> matrix;  // locus by locus
  std::vector<std::vector<uint8_t>> loci;
  std::vector<uint32_t> pop;
  uint32_t n = 0, L = 0, pops = 0;
};

Data RandomData(uint32_t n, uint32_t L, uint32_t pops, uint64_t seed) {
  std::mt19937_64 g(seed);
  Data d{{}, {}, {}, n, L, pops};
  // The first 2 * pops individuals go round robin, so every population has at least two; the rest
  // are drawn at random.
  for (uint32_t i = 0; i < n; ++i) d.pop.push_back(i < 2 * pops ? i % pops : g() % pops);
  std::uniform_real_distribution<double> u(0, 1);
  for (uint32_t l = 0; l < L; ++l) {
    std::vector<double> f(pops);
    for (auto& x : f) x = u(g);
    std::vector<uint8_t> locus(n);
    // About 5 % of cells are missing (9); otherwise the band appears with the population's own
    // frequency at that locus.
    for (uint32_t i = 0; i < n; ++i) locus[i] = u(g) < 0.05 ? 9 : (u(g) < f[d.pop[i]] ? 1 : 0);
    d.loci.push_back(locus);
    d.matrix.insert(d.matrix.end(), locus.begin(), locus.end());
  }
  return d;
}

void ExpectNear(long double a, long double b) {
  // Tolerance relative to the size of the reference value, with an absolute floor of 1e-9.
  EXPECT_NEAR(static_cast<double>(a), static_cast<double>(b), 1e-9 * (1 + std::fabs(b)));
}

TEST(GeneDiversity, AgreesWithThePlainReferenceForEveryEstimator) {
  const Data d = RandomData(60, 80, 3, testing::TestSeed());
  for (AlleleEstimator e :
       {AlleleEstimator::SquareRoot, AlleleEstimator::LynchMilligan, AlleleEstimator::Bayesian}) {
    SCOPED_TRACE(static_cast<int>(e));
    DiversityOptions o;
    o.estimator = e;
    const DiversityResult r = RunGeneDiversity(ViewOf(d.matrix, d.n, d.L), d.pop, d.pops, o, {});
    ASSERT_EQ(r.error, "");
    const Plain want = PlainDiversity(d.loci, d.pop, d.pops, e);
    ASSERT_EQ(r.loci_used, want.used);
    // Every locus is counted once as used, unscored in some population, or dropped by Lynch &
    // Milligan's rule.
    EXPECT_EQ(r.loci_used + r.loci_unscored + r.loci_rule, d.L);
    for (uint32_t j = 0; j < d.pops; ++j) {
      ExpectNear(r.pops[j].hj, want.hj[j]);
      ExpectNear(r.pops[j].hj_se, want.hj_se[j]);
      ExpectNear(r.pops[j].uhj, want.uhj[j]);
      ExpectNear(r.pops[j].uhj_se, want.uhj_se[j]);
      ExpectNear(r.pops[j].shannon, want.sh[j]);
      ExpectNear(r.pops[j].band_frequency, want.band[j]);
      EXPECT_EQ(r.pops[j].polymorphic, want.poly[j]);
      // The Shannon index of a two-state locus is at most ln 2, reached at p = q = 1/2.
      EXPECT_LE(r.pops[j].shannon, std::log(2.0L) + 1e-15L);
    }
    ExpectNear(r.ht, want.ht);
    ExpectNear(r.hw, want.hw);
    ExpectNear(r.hb, want.ht - want.hw);
    ExpectNear(r.fst, want.fst);
    for (size_t k = 0; k < want.identity.size(); ++k) {
      ExpectNear(r.nei_identity[k], want.identity[k]);
      ExpectNear(r.nei_distance[k], want.distance[k]);
      ExpectNear(r.nei_unbiased[k], want.unbiased[k]);
    }
  }
}

long double Sd(const std::vector<long double>& v) {
  long double m = 0, ss = 0;
  for (long double x : v) m += x / v.size();
  for (long double x : v) ss += (x - m) * (x - m);
  // Sample standard deviation with divisor size - 1, the bootstrap standard error the results are
  // compared with.
  return std::sqrt(ss / (v.size() - 1));
}

TEST(GeneDiversity, BootstrapAndPermutationsMatchPlainReplicatesOnAnyThreads) {
  const Data d = RandomData(40, 50, 4, testing::TestSeed() + 1);
  DiversityOptions o;
  o.bootstraps = 200;
  o.permutations = 60;
  o.seed = 77;
  o.threads = 1;
  const MatrixView m = ViewOf(d.matrix, d.n, d.L);
  const DiversityResult one = RunGeneDiversity(m, d.pop, d.pops, o, {});
  o.threads = 2;
  const DiversityResult two = RunGeneDiversity(m, d.pop, d.pops, o, {});
  // Exact equality across thread counts: replicates must not depend on how the work is split.
  EXPECT_EQ(one.ht_se, two.ht_se);
  EXPECT_EQ(one.fst_se, two.fst_se);
  EXPECT_EQ(one.fst_p, two.fst_p);
  EXPECT_EQ(one.fst, two.fst);

  // The options leave the estimator at its default, and the plain replicates use the square root,
  // so this comparison assumes that default.
  const Plain want = PlainDiversity(d.loci, d.pop, d.pops, AlleleEstimator::SquareRoot);
  const uint32_t U = want.used;
  std::vector<long double> ht, hw, hb, fst;
  for (uint32_t b = 0; b < o.bootstraps; ++b) {
    long double sht = 0, shw = 0;
    // BootstrapLoci draws U indices into the used loci for replicate b; sums over the drawn loci
    // stand in for a resampled data set.
    for (uint32_t k : BootstrapLoci(U, o.seed, b)) sht += want.ht_l[k], shw += want.hw_l[k];
    ht.push_back(sht / U), hw.push_back(shw / U), hb.push_back((sht - shw) / U);
    // The replicate's Fst is a ratio of sums, so the division by U cancels.
    fst.push_back((sht - shw) / sht);
  }
  ExpectNear(one.ht_se, Sd(ht));
  ExpectNear(one.hw_se, Sd(hw));
  ExpectNear(one.hb_se, Sd(hb));
  ExpectNear(one.fst_se, Sd(fst));

  uint32_t extreme = 0;
  for (uint32_t k = 0; k < o.permutations; ++k) {
    const std::vector<uint32_t> pp = PermutedPopulations(d.pop, o.seed, k);
    // Sizes kept: a shuffle.
    EXPECT_TRUE(std::is_permutation(pp.begin(), pp.end(), d.pop.begin()));
    // Loci the shuffle leaves unscored in a population drop out of that permutation only.
    std::vector<std::vector<uint8_t>> loci;
    // Loci are filtered by the original populations, so a locus used in the observed data is
    // passed to the plain reference, which then drops it for this permutation if the shuffle
    // leaves a population unscored.
    for (const auto& locus : d.loci) {
      std::vector<uint32_t> scored_orig(d.pops, 0);
      for (size_t i = 0; i < locus.size(); ++i) scored_orig[d.pop[i]] += locus[i] != 9;
      if (std::count(scored_orig.begin(), scored_orig.end(), 0u) == 0) loci.push_back(locus);
    }
    const Plain p = PlainDiversity(loci, pp, d.pops, AlleleEstimator::SquareRoot);
    // Ties within 1e-11 count as at least as extreme, and the p-value adds one for the observed
    // arrangement: (extreme + 1) / (permutations + 1).
    extreme += p.fst >= want.fst - 1e-11L;
  }
  ExpectNear(one.fst_p, static_cast<long double>(extreme + 1) / (o.permutations + 1));
}

TEST(GeneDiversity, ProgressCancels) {
  const Data d = RandomData(30, 20, 2, 5);
  DiversityOptions o;
  o.bootstraps = 500;
  o.threads = 1;
  const DiversityResult r = RunGeneDiversity(ViewOf(d.matrix, d.n, d.L), d.pop, d.pops, o,
                                             [](uint64_t done, uint64_t) { return done < 100; });
  EXPECT_TRUE(r.cancelled);
  EXPECT_LT(r.done, 500u);
}

TEST(GeneDiversity, Refusals) {
  struct Case {
    std::vector<std::string> loci;  // locus by locus, one character per individual
    std::vector<uint32_t> pop;
    uint32_t pops;
    AlleleEstimator e;
    std::string starts;
  };
  const std::vector<Case> cases = {
      {{"0101"}, {0, 0, 0, 0}, 1, AlleleEstimator::SquareRoot, "Gene diversity and Fst need"},
      {{"0101"},
       {0, 0, 0, 1},
       2,
       AlleleEstimator::SquareRoot,
       "The population population 2 has only"},
      {{"1111", "0000"}, {0, 0, 1, 1}, 2, AlleleEstimator::SquareRoot, "No locus is polymorphic"},
      {{"0199", "9910"}, {0, 0, 1, 1}, 2, AlleleEstimator::SquareRoot, "No locus is scored"},
      {{"000111", "000100"},
       {0, 0, 0, 1, 1, 1},
       2,
       AlleleEstimator::LynchMilligan,
       "No locus has at least 3 band-absent"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> m;
    for (const auto& locus : c.loci)
      for (char ch : locus) m.push_back(static_cast<uint8_t>(ch - '0'));
    DiversityOptions o;
    o.estimator = c.e;
    const DiversityResult r = RunGeneDiversity(
        ViewOf(m, static_cast<uint32_t>(c.pop.size()), static_cast<uint32_t>(c.loci.size())), c.pop,
        c.pops, o, {});
    EXPECT_EQ(r.error.rfind(c.starts, 0), 0u) << r.error;
    EXPECT_TRUE(r.pops.empty());
  }
}

TEST(BandPatterns, AgreeWithCountsCellByCell) {
  const Data d = RandomData(50, 300, 5, testing::TestSeed() + 2);
  // Some bands private: a locus seen in one population only.
  Data e = d;
  // At every seventh locus the band is cleared outside population l % pops, so wherever that
  // population shows it, it is private.
  for (uint32_t l = 0; l < e.L; l += 7)
    for (uint32_t i = 0; i < e.n; ++i)
      if (e.pop[i] != l % e.pops && e.matrix[static_cast<size_t>(l) * e.n + i] == 1)
        e.matrix[static_cast<size_t>(l) * e.n + i] = 0, e.loci[l][i] = 0;
  const BandPatterns r = ComputeBandPatterns(ViewOf(e.matrix, e.n, e.L), e.pop, e.pops, 2);
  ASSERT_EQ(r.error, "");
  for (uint32_t j = 0; j < e.pops; ++j) {
    uint32_t bands = 0, frequent = 0, priv = 0, c25 = 0, c50 = 0, scored_loci = 0, n = 0;
    long double uhe = 0;
    std::vector<uint32_t> priv_loci;
    // Population size counts all members, including those missing at a locus.
    for (uint32_t i = 0; i < e.n; ++i) n += e.pop[i] == j;
    for (uint32_t l = 0; l < e.L; ++l) {
      std::vector<uint32_t> present(e.pops, 0), scored(e.pops, 0);
      for (uint32_t i = 0; i < e.n; ++i)
        if (e.loci[l][i] != 9) ++scored[e.pop[i]], present[e.pop[i]] += e.loci[l][i];
      uint32_t in = 0;
      for (uint32_t k = 0; k < e.pops; ++k) in += present[k] > 0;
      // A locus with no scored member in this population adds nothing to any of its counts, uHe
      // included.
      if (scored[j] == 0) continue;
      const long double f = static_cast<long double>(present[j]) / scored[j];
      if (present[j] > 0) ++bands;
      // Private means present here and in no other population.
      if (present[j] > 0 && in == 1) ++priv, priv_loci.push_back(l + 1);
      if (present[j] > 0 && f >= 0.05L) {
        ++frequent;
        // Only frequent bands can be locally common: with 5 populations, 25 % allows a band in 1
        // population and 50 % in at most 2.
        c25 += in <= 0.25 * e.pops;
        c50 += in <= 0.5 * e.pops;
      }
      const long double q = std::sqrt(1 - f), N = scored[j];
      // 2N / (2N - 1) is the small-sample correction; with N = 4 it is 8/7, as in the command
      // test's worked example.
      uhe += 2 * N / (2 * N - 1) * 2 * q * (1 - q);
      ++scored_loci;
    }
    const BandPatternRow& x = r.pops[j];
    EXPECT_EQ(x.n, n);
    EXPECT_EQ(x.bands, bands);
    EXPECT_EQ(x.frequent, frequent);
    EXPECT_EQ(x.private_bands, priv);
    // With 300 loci and every seventh forced, each population is expected to get at least one
    // private band.
    EXPECT_GT(priv, 0u);
    EXPECT_EQ(x.common25, c25);
    EXPECT_EQ(x.common50, c50);
    EXPECT_EQ(x.private_loci, priv_loci);
    ExpectNear(x.uhe, uhe / scored_loci);
  }
  // With every individual in population 0 and one population, the function must refuse.
  const BandPatterns one = ComputeBandPatterns(ViewOf(e.matrix, e.n, e.L), e.pop, 1, 1);
  EXPECT_EQ(one.error.rfind("Private and common bands need at least two populations", 0), 0u);
}

}  // namespace
}  // namespace velk
