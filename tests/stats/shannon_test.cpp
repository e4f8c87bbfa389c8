// Shannon's index, Bowman's variance and the conversion between logarithm bases.
#include "stats/shannon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "stats/frequencies.h"
#include "test_support.h"
#include "util/reporter.h"

namespace velk {
namespace {

// Records each error message and answers OK to every question, so the tests never wait on a user
// and can inspect the errors afterwards.
class SilentReporter : public Reporter {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
  std::vector<std::string> errors;
};

// Tolerance for results near 1 held in long double.
constexpr long double kTight = 1e-17L;

// The index is in bits: two equal shares give 1, four give 2, and an empty list gives 0.
TEST(ShannonIndex, KnownDistributions) {
  EXPECT_NEAR(ShannonIndex({0.5L, 0.5L}), 1.0L, kTight);
  EXPECT_NEAR(ShannonIndex({0.25L, 0.25L, 0.25L, 0.25L}), 2.0L, kTight);
  EXPECT_NEAR(ShannonIndex({0.5L, 0.25L, 0.25L}), 1.5L, kTight);
  EXPECT_EQ(ShannonIndex({1.0L}), 0.0L);
  EXPECT_EQ(ShannonIndex({}), 0.0L);
}

// NaN is what mode 0 yields when a matrix has no presence, so skipping it keeps such matrices at
// index 0.
TEST(ShannonIndex, ZeroAndNanFrequenciesAddNothing) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_EQ(ShannonIndex({0.5L, 0.0L, 0.5L, nan}), ShannonIndex({0.5L, 0.5L}));
  EXPECT_EQ(ShannonIndex({nan, nan}), 0.0L);
}

// Exact equality ties Log2 to the product of ln and 1/ln 2, not to std::log2.
TEST(ShannonIndex, Log2IsLnTimesTheConstant) {
  for (long double x : {0.1L, 0.5L, 3.0L, 1024.0L})
    EXPECT_EQ(Log2(x), std::log(x) * 1.4426950408889634L) << x;
  EXPECT_NEAR(Log2(1024.0L), 10.0L, 1e-15L);
}

TEST(ShannonBowman, HandComputedVariance) {
  // p = 1/2, 1/4, 1/4: I2 = 1.5, S2 = 1/2 + 1 + 1 = 2.5, var2 = (2.5 - 2.25)/4 + 2/32.
  const ShannonValues v = ShannonBowman(4, 3, {0.5L, 0.25L, 0.25L});
  EXPECT_NEAR(v.index, 1.5L, kTight);
  // (2.5 - 2.25)/4 = 1/16, and 2/32 = 1/16, so the variance is 1/8.
  EXPECT_NEAR(v.variance, 0.125L, kTight);
}

// A zero frequency adds nothing to the index or to S2, but L still enters the second term.
TEST(ShannonBowman, LocusWithoutPresenceCountsInLOnly) {
  const ShannonValues three = ShannonBowman(4, 3, {0.5L, 0.25L, 0.25L});
  const ShannonValues four = ShannonBowman(4, 4, {0.5L, 0.25L, 0.0L, 0.25L});
  EXPECT_EQ(four.index, three.index);
  // Only the second term grows: (L - 1) / (2 n^2) from 2/32 to 3/32.
  EXPECT_NEAR(four.variance - three.variance, 1.0L / 32, kTight);
}

// 2 n^2 = 2 * 300^2 = 180000; with L = 1000 the variance is 999/180000.
TEST(ShannonBowman, ThreeHundredIndividualsSecondTerm) {
  // One locus holds every presence: the first term is 0 and var2 is (L - 1) / 180000.
  for (uint32_t L : {1u, 2u, 5u, 1000u}) {
    std::vector<long double> p(L, 0.0L);
    p[0] = 1;
    const ShannonValues v = ShannonBowman(300, L, p);
    EXPECT_EQ(v.index, 0.0L);
    EXPECT_NEAR(v.variance, (L - 1) / 180000.0L, kTight) << L;
  }
}

TEST(ShannonBowman, NSquaredIsExactForLargeN) {
  // 65535^2 does not fit 32 bits; the square is taken in 64.
  const ShannonValues v = ShannonBowman(65535, 3, {1.0L, 0.0L, 0.0L});
  // The expected value is about 2.3e-10, so the tolerance is tighter than kTight.
  EXPECT_NEAR(v.variance, 2.0L / (2.0L * 65535.0L * 65535.0L), 1e-25L);
}

// Base codes 0 to 3 give the factors for bases 2, e, 10 and a chosen base a. For base a the factor
// is 1/log2 a: a = 4 gives 1/2 and a = 0.5 gives -1.
TEST(ToLogBase, FactorsOfTheFourBases) {
  const long double ln2 = std::log(2.0L);
  struct Case {
    uint8_t base;
    long double a;
    long double factor;
  };
  for (const Case& c :
       {Case{0, 2.0L, 1.0L}, Case{1, 2.718281828L, ln2}, Case{2, 10.0L, ln2 / std::log(10.0L)},
        Case{3, 4.0L, 0.5L}, Case{3, 2.0L, 1.0L}, Case{3, 0.5L, -1.0L}}) {
    EXPECT_NEAR(LogBaseFactor(c.base, c.a), c.factor, kTight) << int(c.base) << " " << c.a;
    // The tolerance is four times kTight because the result is 3 times a factor known only to
    // within kTight.
    EXPECT_NEAR(ToLogBase(3.0L, c.base, c.a), 3 * c.factor, 4 * kTight);
    EXPECT_TRUE(UsableLogBase(c.base, c.a));
  }
}

// Index and variance are converted by the same factor f. 0.125 ln2 ≈ 0.087 and 0.125 ln2² ≈ 0.060,
// so the two readings differ by about 0.027.
TEST(ToLogBase, BaseEScalesVarianceByFNotFSquared) {
  const ShannonValues v = ShannonBowman(4, 3, {0.5L, 0.25L, 0.25L});
  const long double ln2 = std::log(2.0L);
  EXPECT_NEAR(ToLogBase(v.index, 1, 0), 1.5L * ln2, kTight);
  EXPECT_NEAR(ToLogBase(v.variance, 1, 0), 0.125L * ln2, kTight);
  EXPECT_GT(std::fabs(ToLogBase(v.variance, 1, 0) - 0.125L * ln2 * ln2), 0.01L);
}

// For a = 1, log2 a is 0, so the factor is infinite and the base is refused.
TEST(ToLogBase, BaseOneIsNotUsable) {
  EXPECT_FALSE(UsableLogBase(3, 1.0L));
  EXPECT_TRUE(std::isinf(LogBaseFactor(3, 1.0L)));
  // The factor of base A is read only when base A is chosen.
  EXPECT_TRUE(UsableLogBase(0, 1.0L));
}

// Random matrices: mode 0 frequencies sum to 1 and the index lies in [0, log2 L]; mode 1
// frequencies are at most 1.
TEST(ShannonBowman, BoundsOnRandomMatrices) {
  // The seed is shown in each failure message so a failing run can be repeated.
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  SilentReporter reporter;
  for (int round = 0; round < 50; ++round) {
    const uint32_t n = 1 + gen() % 12, L = 1 + gen() % 20;
    std::vector<uint8_t> cells(n * L);
    for (auto& c : cells) c = std::array<uint8_t, 3>{kPresent, kAbsent, kMissing}[gen() % 3];
    // One presence keeps the mode 0 frequencies finite, so they sum to 1.
    cells[0] = kPresent;  // at least one presence
    const MatrixView m = ViewOf(cells, n, L);
    const auto p0 = LocusFrequencies(m, 0, reporter);
    const auto p1 = LocusFrequencies(m, 1, reporter);
    ASSERT_TRUE(p0 && p1);
    long double sum = 0;
    for (long double q : *p0) sum += q;
    EXPECT_NEAR(sum, 1.0L, 1e-15L) << "seed " << seed;
    for (long double q : *p1) EXPECT_LE(q, 1.0L) << "seed " << seed;
    const ShannonValues v = ShannonBowman(n, L, *p0);
    EXPECT_GE(v.index, -1e-15L) << "seed " << seed;
    // log2 L is reached only when every locus holds an equal share.
    EXPECT_LE(v.index, Log2(L) + 1e-15L) << "seed " << seed;
    EXPECT_GE(v.variance, 0.0L) << "seed " << seed;
  }
}

TEST(CountMonomorphicLoci, BothKindsAndTheNearMisses) {
  // Loci as columns of individuals: presence-monomorphic when no absence and c1 >= c9.
  struct Case {
    std::vector<uint8_t> locus;
    bool monomorphic;
  };
  const uint8_t P = kPresent, A = kAbsent, M = kMissing;
  // A tie between presences or absences and missing cells counts as monomorphic, as {A, A, M, M}
  // shows; {P, P, P, M, M, M, M, M} has fewer presences than missing cells and is kept.
  const std::vector<Case> cases = {
      {{P, P, P, P, P, M, M, M}, true},   // 5 presences, 3 missing
      {{P, P, P, M, M, M, M, M}, false},  // 3 presences, 5 missing
      {{A, A, M, M}, true},               // absences, c0 = c9
      {{A, M, M, M}, false},
      {{M, M, M, M}, false},  // missing only
      {{P, A, M, M}, false},
      {{P, P, P, P}, true},
      {{A, A, A, A}, true},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const auto& c = cases[k];
    EXPECT_EQ(CountMonomorphicLoci(ViewOf(c.locus, c.locus.size(), 1)), c.monomorphic ? 1u : 0u)
        << "case " << k;
  }
}

}  // namespace
}  // namespace velk
