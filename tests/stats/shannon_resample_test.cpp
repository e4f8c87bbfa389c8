// Resampling of loci, the copy without monomorphic loci, and the bootstrap of Shannon's index
// held against the straightforward reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/dataset.h"
#include "shannon_reference.h"
#include "stats/resample.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::RecordingReporter;

using testing::ReferenceBootstrapShannon;

// |a - b| within rel times the larger of 1 and |b| (GoogleTest's NEAR compares doubles).
::testing::AssertionResult Close(long double a, long double b, long double rel) {
  const long double bound = rel * std::max(1.0L, std::fabs(b));
  if (std::fabs(a - b) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << static_cast<double>(a) << " vs " << static_cast<double>(b)
                                       << ", difference " << static_cast<double>(a - b);
}

// n x L cells (locus by locus) with the given shares of presences and missing cells.
std::vector<uint8_t> RandomCells(std::mt19937_64& gen, uint32_t n, uint32_t L, double presence,
                                 double missing) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<uint8_t> cells(static_cast<size_t>(n) * L);
  for (auto& c : cells) {
    const double x = u(gen);
    c = x < missing ? kMissing : x < missing + presence ? kPresent : kAbsent;
  }
  return cells;
}

// Few distinct loci, many monomorphic ones and many ties of counts.
std::vector<uint8_t> TieHeavyCells(std::mt19937_64& gen, uint32_t n, uint32_t L) {
  const std::vector<uint8_t> kinds[] = {std::vector<uint8_t>(n, kPresent),
                                        std::vector<uint8_t>(n, kAbsent),
                                        std::vector<uint8_t>(n, kMissing)};
  std::vector<uint8_t> cells;
  for (uint32_t l = 0; l < L; ++l) {
    const unsigned k = gen() % 5;
    if (k < 3) {
      cells.insert(cells.end(), kinds[k].begin(), kinds[k].end());
    } else {  // half presences, half absences or missing
      for (uint32_t i = 0; i < n; ++i)
        cells.push_back(i % 2 ? kPresent : k == 3 ? kAbsent : kMissing);
    }
  }
  return cells;
}

TEST(ResampleLoci, EveryTargetLocusIsAWholeSourceLocus) {
  const uint32_t n = 3, L = 7;
  std::vector<uint8_t> cells(n * L);
  // Locus l holds its number in binary over the three individuals: all loci distinct.
  for (uint32_t l = 0; l < L; ++l)
    for (uint32_t i = 0; i < n; ++i) cells[l * n + i] = (l + 1) >> i & 1;
  Random rng;
  rng.Seed(11);
  ReplicateRandom fast(12);
  std::vector<int> drawn(L, 0);
  std::vector<uint8_t> target;
  for (int round = 0; round < 4000; ++round) {
    if (round % 2)
      ResampleLoci(ViewOf(cells, n, L), target, rng);
    else
      ResampleLoci(ViewOf(cells, n, L), target, fast);
    ASSERT_EQ(target.size(), cells.size());
    for (uint32_t a = 0; a < L; ++a) {
      unsigned value = 0;
      for (uint32_t i = 0; i < n; ++i) value |= target[a * n + i] << i;
      ASSERT_GE(value, 1u);
      ASSERT_LE(value, L);
      ++drawn[value - 1];
    }
  }
  // 28000 draws over 7 loci: each about 4000 (sd 58).
  for (uint32_t l = 0; l < L; ++l) EXPECT_NEAR(drawn[l], 4000, 400) << "locus " << l + 1;
}

TEST(ReplicateRandom, BelowIsUniformAndInRange) {
  ReplicateRandom g(5);
  for (uint32_t n : {1u, 2u, 3u, 1000u, 65535u, 4000000000u}) {
    for (int k = 0; k < 1000; ++k) ASSERT_LT(g.Below(n), n);
  }
  std::vector<int> hits(6, 0);
  for (int k = 0; k < 60000; ++k) ++hits[g.Below(6)];
  for (int h : hits) EXPECT_NEAR(h, 10000, 500);
}

// The batched draws of the series without replacement are the same stream as single draws, also
// where Lemire's rejection strikes (n just above 2^31 rejects about half the words), after an odd
// number of single draws has left a spare half, and for odd batches that leave one themselves.
TEST(ReplicateRandom, BelowEachIsSuccessiveBelows) {
  struct Collect {
    std::vector<uint32_t> values;
    size_t pairs = 0;
    void Two(uint32_t first, uint32_t second) {
      values.push_back(first);
      values.push_back(second);
      ++pairs;
    }
    void One(uint32_t value) { values.push_back(value); }
  };
  for (uint32_t n : {1u, 2u, 3u, 1000u, 0x80000001u, 0xfffffffeu, 0xffffffffu}) {
    ReplicateRandom batched(77), single(77);
    const uint32_t reject = ReplicateRandom::RejectBelow(n);
    size_t pairs = 0, draws = 0;
    for (uint32_t k = 0; k < 3000; ++k) {
      if (k % 7 == 3) {
        ASSERT_EQ(batched.Below(n), single.Below(n)) << "n " << n;
      }
      Collect sink;
      const uint32_t count = k % 13;  // 0 ... 12 draws, odd and even
      batched.BelowEach(n, reject, count, sink);
      ASSERT_EQ(sink.values.size(), count);
      for (uint32_t v : sink.values) ASSERT_EQ(v, single.Below(n)) << "n " << n << " batch " << k;
      pairs += sink.pairs;
      draws += count;
    }
    // Most draws of a small n come in pairs; near 2^31 about a quarter of the words pass whole.
    EXPECT_GT(pairs, n <= 1000 ? draws / 3 : draws / 20) << "n " << n;
  }
}

TEST(RemoveMonomorphicCopy, KeepsPolymorphicLociInOrder) {
  const uint8_t P = kPresent, A = kAbsent, M = kMissing;
  // Four individuals; loci: polymorphic, all presences, 3 presences + 1 missing (monomorphic),
  // absences and missing 2:2 (monomorphic), 1 presence 3 missing (kept), polymorphic.
  const std::vector<uint8_t> cells = {P, A, A, M, P, P, P, P, P, P, M, P,
                                      A, M, A, M, P, M, M, M, A, P, P, A};
  RecordingReporter reporter;
  const auto copy = RemoveMonomorphicCopy(ViewOf(cells, 4, 6), reporter);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->L, 3u);
  EXPECT_EQ(copy->removed, 3u);
  EXPECT_EQ(copy->n, 4u);
  const std::vector<uint8_t> expected = {P, A, A, M, P, M, M, M, A, P, P, A};
  EXPECT_EQ(copy->cells, expected);
  EXPECT_TRUE(reporter.errors.empty());
}

TEST(RemoveMonomorphicCopy, ForeignCodeIsADataMatrixError) {
  const std::vector<uint8_t> cells = {kPresent, 7, kAbsent, kAbsent};
  RecordingReporter reporter;
  EXPECT_FALSE(RemoveMonomorphicCopy(ViewOf(cells, 2, 2), reporter));
  ASSERT_EQ(reporter.errors.size(), 1u);
  EXPECT_EQ(reporter.errors[0], "Data matrix error.");
}

// Without random replacement the fast bootstrap and the reference see the same loci in every
// replicate: the loci kept and their presences agree exactly, the indexes up to the order of
// the sums.
TEST(BootstrapShannon, SameReplicatesAsReferenceWithoutRandomReplacement) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 gen(seed);
  struct Case {
    const char* name;
    bool rmd;
    double p;
    double missing;
    bool ties;
  };
  const Case cases[] = {
      {"RMD off, missing data", false, 0.5, 0.2, false},
      {"RMD on, no missing data", true, 0.5, 0.0, false},
      {"RMD on, p = 0", true, 0.0, 0.2, false},
      {"RMD on, p = 1", true, 1.0, 0.2, false},
      {"RMD off, tie-heavy", false, 0.5, 0.2, true},
      {"RMD on, tie-heavy without missing", true, 0.5, 0.0, true},
  };
  for (const Case& c : cases) {
    for (int mode : {0, 1}) {
      const uint32_t n = 2 + gen() % 15, L = 1 + gen() % 40;
      std::vector<uint8_t> cells =
          c.ties ? TieHeavyCells(gen, n, L) : RandomCells(gen, n, L, 0.4, c.missing);
      if (c.missing == 0)
        for (auto& x : cells) x = x == kMissing ? kAbsent : x;
      const std::vector<uint8_t> before = cells;
      BootstrapSettings s;
      s.replicates = 500;
      s.replace_missing = c.rmd;
      s.presence_fraction = c.p;
      s.frequency_mode = mode;
      s.factor = mode ? 1.0L : std::log(2.0L);
      const uint64_t run_seed = gen();
      Random a, b;
      a.Seed(run_seed);
      b.Seed(run_seed);
      RecordingReporter reporter;
      std::vector<ReplicateTrace> fast_trace, ref_trace;
      const auto fast = BootstrapShannon(ViewOf(cells, n, L), s, a, reporter, {}, &fast_trace);
      const auto ref = ReferenceBootstrapShannon(ViewOf(cells, n, L), s, b, reporter, &ref_trace);
      const std::string where =
          std::string(c.name) + ", mode " + std::to_string(mode) + ", seed " + std::to_string(seed);
      ASSERT_TRUE(fast && ref) << where;
      ASSERT_EQ(fast_trace.size(), ref_trace.size()) << where;
      for (size_t r = 0; r < fast_trace.size(); ++r) {
        ASSERT_EQ(fast_trace[r].kept, ref_trace[r].kept) << where << ", replicate " << r;
        ASSERT_EQ(fast_trace[r].presences, ref_trace[r].presences) << where << ", replicate " << r;
        ASSERT_TRUE(Close(fast_trace[r].index, ref_trace[r].index, 1e-15L))
            << where << ", replicate " << r;
      }
      EXPECT_EQ(fast->empty, ref->empty) << where;
      EXPECT_TRUE(Close(fast->mean, ref->mean, 1e-15L)) << where;
      EXPECT_TRUE(
          Close(fast->variance, ref->variance, 1e-15L * std::max(1.0L, ref->mean * ref->mean)))
          << where;
      EXPECT_EQ(cells, before) << where;
      EXPECT_TRUE(reporter.errors.empty()) << where;
    }
  }
}

// Mean and variance of a column of a trace, with the standard errors of both estimates.
struct Moments {
  long double mean, var, se_mean, se_var;
};
template <class F>
Moments MomentsOf(const std::vector<ReplicateTrace>& t, F value) {
  const long double N = t.size();
  long double m = 0;
  for (const auto& r : t) m += value(r);
  m /= N;
  long double m2 = 0, m4 = 0;
  for (const auto& r : t) {
    const long double d = value(r) - m;
    m2 += d * d;
    m4 += d * d * d * d;
  }
  m2 /= N - 1;
  m4 /= N;
  return {m, m2, std::sqrt(m2 / N), std::sqrt(std::max(m4 - m2 * m2, 0.0L) / N)};
}

// With random replacement the fast bootstrap draws each replicate's counts from their exact
// distribution in another way: the two agree within sampling error. Fixed seeds; the bound is
// six standard errors of the difference.
TEST(BootstrapShannon, AgreesWithReferenceInDistributionWithRandomReplacement) {
  struct Case {
    uint32_t n, L;
    double presence, missing, p;
    int mode;
  };
  const Case cases[] = {
      {10, 12, 0.4, 0.2, 0.5, 0},
      {10, 12, 0.4, 0.2, 0.5, 1},
      {7, 9, 0.2, 0.4, 0.3, 0},  // many monomorphic replicates after replacement
      {30, 6, 0.5, 0.1, 0.8, 1},
  };
  uint64_t seed = testing::TestSeed();
  for (const Case& c : cases) {
    std::mt19937_64 gen(++seed);
    const std::vector<uint8_t> cells = RandomCells(gen, c.n, c.L, c.presence, c.missing);
    BootstrapSettings s;
    s.replace_missing = true;
    s.presence_fraction = c.p;
    s.frequency_mode = c.mode;
    Random a, b;
    a.Seed(seed * 3);
    b.Seed(seed * 7);
    RecordingReporter reporter;
    std::vector<ReplicateTrace> fast_trace, ref_trace;
    s.replicates = 200000;
    ASSERT_TRUE(BootstrapShannon(ViewOf(cells, c.n, c.L), s, a, reporter, {}, &fast_trace));
    s.replicates = 20000;
    ASSERT_TRUE(ReferenceBootstrapShannon(ViewOf(cells, c.n, c.L), s, b, reporter, &ref_trace));
    const std::string where = "case n=" + std::to_string(c.n) + " L=" + std::to_string(c.L) +
                              " p=" + std::to_string(c.p) + " mode " + std::to_string(c.mode);
    auto compare = [&](const char* what, auto value) {
      const Moments f = MomentsOf(fast_trace, value), r = MomentsOf(ref_trace, value);
      EXPECT_LE(std::fabs(f.mean - r.mean), 6 * std::hypot(f.se_mean, r.se_mean) + 1e-12L)
          << where << ": mean of " << what << " " << f.mean << " vs " << r.mean;
      EXPECT_LE(std::fabs(f.var - r.var), 6 * std::hypot(f.se_var, r.se_var) + 1e-12L)
          << where << ": variance of " << what << " " << f.var << " vs " << r.var;
    };
    compare("index", [](const ReplicateTrace& t) { return t.index; });
    compare("loci kept", [](const ReplicateTrace& t) { return (long double)t.kept; });
    compare("presences", [](const ReplicateTrace& t) { return (long double)t.presences; });
  }
}

// One locus of 10 individuals: 2 presences, 2 absences, 6 missing. Every replicate draws it,
// so the presences of a replicate follow 2 + Binomial(6, p) exactly (chi-square, 6 degrees of
// freedom, bound far in the tail).
TEST(BootstrapShannon, DrawnLocusGainsABinomialShareOfItsMissingCells) {
  const uint8_t P = kPresent, A = kAbsent, M = kMissing;
  const std::vector<uint8_t> cells = {P, P, A, A, M, M, M, M, M, M};
  for (double p : {0.3, 0.5, 0.9}) {
    BootstrapSettings s;
    s.replicates = 200000;
    s.presence_fraction = p;
    Random rng;
    rng.Seed(17);
    RecordingReporter reporter;
    std::vector<ReplicateTrace> t;
    ASSERT_TRUE(BootstrapShannon(ViewOf(cells, 10, 1), s, rng, reporter, {}, &t));
    std::vector<double> seen(7, 0);
    for (const auto& r : t) {
      ASSERT_EQ(r.kept, 1u);
      ASSERT_GE(r.presences, 2u);
      ASSERT_LE(r.presences, 8u);
      ++seen[r.presences - 2];
    }
    double chi2 = 0;
    for (int k = 0; k <= 6; ++k) {
      const double expected = s.replicates * std::tgamma(7.0) /
                              (std::tgamma(k + 1.0) * std::tgamma(7.0 - k)) * std::pow(p, k) *
                              std::pow(1 - p, 6 - k);
      chi2 += (seen[k] - expected) * (seen[k] - expected) / expected;
    }
    EXPECT_LT(chi2, 40.0) << "p = " << p;  // P(chi2_6 > 40) < 1e-6
  }
}

TEST(BootstrapShannon, TwoReplicatesGiveOneDegreeOfFreedom) {
  std::mt19937_64 gen(3);
  const std::vector<uint8_t> cells = RandomCells(gen, 8, 10, 0.4, 0.1);
  for (bool rmd : {false, true}) {
    BootstrapSettings s;
    s.replicates = 2;
    s.replace_missing = rmd;
    Random rng;
    rng.Seed(99);
    RecordingReporter reporter;
    std::vector<ReplicateTrace> t;
    const auto r = BootstrapShannon(ViewOf(cells, 8, 10), s, rng, reporter, {}, &t);
    ASSERT_TRUE(r);
    ASSERT_EQ(t.size(), 2u);
    const long double d = t[0].index - t[1].index;
    EXPECT_TRUE(Close(r->mean, (t[0].index + t[1].index) / 2, 1e-17L));
    EXPECT_TRUE(Close(r->variance, d * d / 2, 1e-15L));
  }
}

TEST(BootstrapShannon, FewerThanTwoReplicatesIsRefused) {
  const std::vector<uint8_t> cells = {kPresent, kAbsent};
  for (uint32_t sh : {0u, 1u}) {
    BootstrapSettings s;
    s.replicates = sh;
    Random rng;
    RecordingReporter reporter;
    EXPECT_FALSE(BootstrapShannon(ViewOf(cells, 2, 1), s, rng, reporter));
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0], "BsShannon: Only single run selected performed");
  }
}

// One locus scored 1, 1, ?, 0: every replicate draws it. RMD off leaves the missing cell out,
// so mode 1 gives p = 2/4; replaced by a presence (p = 1) it gives 3/4.
TEST(BootstrapShannon, RmdOffLeavesMissingCellsOutOfTheFrequencies) {
  const std::vector<uint8_t> cells = {kPresent, kPresent, kMissing, kAbsent};
  struct Case {
    bool rmd;
    double p;
    int mode;
    long double index;
  };
  const Case cases[] = {
      {false, 0.5, 1, 0.5L},  // -(1/2) log2(1/2)
      {true, 1.0, 1, -0.75L * Log2(0.75L)},
      {true, 0.0, 1, 0.5L},
      {false, 0.5, 0, 0.0L},  // mode 0: the only locus holds every presence
  };
  for (const Case& c : cases) {
    BootstrapSettings s;
    s.replicates = 50;
    s.replace_missing = c.rmd;
    s.presence_fraction = c.p;
    s.frequency_mode = c.mode;
    Random rng;
    RecordingReporter reporter;
    const auto r = BootstrapShannon(ViewOf(cells, 4, 1), s, rng, reporter);
    ASSERT_TRUE(r);
    EXPECT_TRUE(Close(r->mean, c.index, 1e-17L)) << c.rmd << " " << c.p << " " << c.mode;
    EXPECT_EQ(r->variance, 0.0L);
    EXPECT_EQ(r->empty, 0u);
  }
}

// Replicates without any presence among their kept loci take the index 0 and are counted; no
// NaN reaches the mean.
TEST(BootstrapShannon, ReplicatesWithoutPresencesCountAsZero) {
  const uint8_t P = kPresent, A = kAbsent, M = kMissing;
  struct Case {
    std::vector<uint8_t> cells;
    uint32_t n;
    bool rmd;
  };
  const Case cases[] = {
      {{P, P, P, A, A, A}, 3, true},   // only monomorphic loci: nothing kept
      {{A, M, M, A, M, M}, 3, false},  // kept (more missing than absences) but no presence
  };
  for (const Case& c : cases) {
    for (int mode : {0, 1}) {
      BootstrapSettings s;
      s.replicates = 100;
      s.replace_missing = c.rmd;
      s.frequency_mode = mode;
      Random rng;
      RecordingReporter reporter;
      const uint32_t L = c.cells.size() / c.n;
      const auto r = BootstrapShannon(ViewOf(c.cells, c.n, L), s, rng, reporter);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->empty, 100u);
      EXPECT_EQ(r->mean, 0.0L);
      EXPECT_EQ(r->variance, 0.0L);
      Random rng2;
      const auto ref = ReferenceBootstrapShannon(ViewOf(c.cells, c.n, L), s, rng2, reporter);
      ASSERT_TRUE(ref);
      EXPECT_EQ(ref->mean, 0.0L);
      EXPECT_EQ(ref->empty, 100u);
    }
  }
}

TEST(BootstrapShannon, FactorScalesEveryReplicate) {
  std::mt19937_64 gen(8);
  const std::vector<uint8_t> cells = RandomCells(gen, 12, 30, 0.4, 0.05);
  BootstrapSettings s;
  s.replicates = 1000;
  Random a, b;
  a.Seed(4);
  b.Seed(4);
  RecordingReporter reporter;
  const auto base2 = BootstrapShannon(ViewOf(cells, 12, 30), s, a, reporter);
  s.factor = std::log(2.0L);
  const auto base_e = BootstrapShannon(ViewOf(cells, 12, 30), s, b, reporter);
  ASSERT_TRUE(base2 && base_e);
  EXPECT_TRUE(Close(base_e->mean, base2->mean * s.factor, 1e-15L));
  EXPECT_TRUE(Close(base_e->variance, base2->variance * s.factor * s.factor, 1e-15L));
}

TEST(BootstrapShannon, ProgressReportsAndCancels) {
  std::mt19937_64 gen(9);
  const std::vector<uint8_t> cells = RandomCells(gen, 10, 20, 0.4, 0.05);
  BootstrapSettings s;
  s.replicates = 5500;
  Random rng;
  RecordingReporter reporter;
  std::vector<uint64_t> reports;
  auto r =
      BootstrapShannon(ViewOf(cells, 10, 20), s, rng, reporter, [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 5500u);
        reports.push_back(done);
        return true;
      });
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->cancelled);
  EXPECT_EQ(reports, (std::vector<uint64_t>{1000, 2000, 3000, 4000, 5000, 5500}));
  r = BootstrapShannon(ViewOf(cells, 10, 20), s, rng, reporter,
                       [&](uint64_t done, uint64_t) { return done < 2000; });
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->cancelled);
  EXPECT_EQ(r->done, 2000u);
}

TEST(BootstrapShannon, ACancelAtTheLastReportIsACompletedRun) {
  std::mt19937_64 gen(9);
  const std::vector<uint8_t> cells = RandomCells(gen, 10, 20, 0.4, 0.05);
  BootstrapSettings s;
  s.replicates = 5500;
  RecordingReporter reporter;
  Random a, b;
  a.Seed(3);
  b.Seed(3);
  const auto whole = BootstrapShannon(ViewOf(cells, 10, 20), s, a, reporter);
  const auto last = BootstrapShannon(ViewOf(cells, 10, 20), s, b, reporter,
                                     [](uint64_t done, uint64_t total) { return done < total; });
  ASSERT_TRUE(whole && last);
  EXPECT_FALSE(last->cancelled);
  EXPECT_EQ(last->done, 5500u);
  EXPECT_EQ(last->mean, whole->mean);
  EXPECT_EQ(last->variance, whole->variance);
}

TEST(BootstrapShannon, IndividualsWithoutLociGiveNoResultAndNoMessage) {
  const std::vector<uint8_t> none;
  BootstrapSettings s;
  Random rng;
  RecordingReporter reporter;
  EXPECT_FALSE(BootstrapShannon(ViewOf(none, 3, 0), s, rng, reporter));
  EXPECT_FALSE(BootstrapShannon(ViewOf(none, 0, 4), s, rng, reporter));
  EXPECT_TRUE(reporter.errors.empty());
}

TEST(BootstrapShannon, ForeignCodeIsADataMatrixError) {
  const std::vector<uint8_t> cells = {kPresent, kAbsent, 5, kAbsent};
  BootstrapSettings s;
  Random rng;
  RecordingReporter reporter;
  EXPECT_FALSE(BootstrapShannon(ViewOf(cells, 2, 2), s, rng, reporter));
  ASSERT_EQ(reporter.errors.size(), 1u);
  EXPECT_EQ(reporter.errors[0], "Data matrix error.");
}

}  // namespace
}  // namespace velk
