// Band-presence frequencies per locus (both modes) and per individual, against a plain count
// over CellAt on hand-made and random matrices.
#include "stats/frequencies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::RecordingReporter;

// Plain reference: counts straight from the data set's cells.
std::vector<long double> ReferenceLocus(const DataSet& d, int mode) {
  long double all = 0;
  for (unsigned l = 1; l <= d.LocusCount; ++l)
    for (unsigned i = 1; i <= d.IndivCount; ++i) all += d.CellAt(i, l) == kPresent;
  // Mode 0 divides each locus count by all presences in the matrix, mode 1 by the number of
  // individuals. For the rows 10?1, 1100, 0?01 the total is 5 and locus 1 holds 2 presences,
  // giving 2/5 or 2/3.
  const long double divisor = mode == 1 ? static_cast<long double>(d.IndivCount) : all;
  std::vector<long double> f;
  for (unsigned l = 1; l <= d.LocusCount; ++l) {
    long double c = 0;
    for (unsigned i = 1; i <= d.IndivCount; ++i) c += d.CellAt(i, l) == kPresent;
    // With no presence anywhere, mode 0 divides 0 by 0, so every entry is NaN; the random test
    // checks those apart.
    f.push_back(c / divisor);
  }
  return f;
}

// Share of loci where the individual is present. Missing cells stay in the divisor, so row 10?1
// gives 2/4 = 0.5 and 0?01 gives 1/4.
std::vector<long double> ReferenceIndiv(const DataSet& d) {
  std::vector<long double> f;
  for (unsigned i = 1; i <= d.IndivCount; ++i)
    f.push_back(static_cast<long double>(d.CountInIndiv(i, kPresent)) / d.LocusCount);
  return f;
}

// Rows of individuals with the given chances of presence and missing.
std::vector<std::string> RandomRows(std::mt19937_64& gen, int n, int L, double p_one,
                                    double p_missing) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::string> rows(n, std::string(L, '0'));
  for (auto& r : rows)
    for (auto& c : r) {
      const double x = u(gen);
      // One draw per cell: a value below p_missing gives '?', the next p_one of the range gives
      // '1', and the rest give '0'. With {1.0, 0.0} every cell is '1'.
      c = x < p_missing ? '?' : x < p_missing + p_one ? '1' : '0';
    }
  return rows;
}

TEST(LocusFrequencies, HandMadeMatrixInBothModes) {
  Program p;
  testing::SetData(p, {"10?1", "1100", "0?01"});
  RecordingReporter r;
  const auto per_indiv = LocusFrequencies(ViewOf(p.data), 1, r);
  const auto relative = LocusFrequencies(ViewOf(p.data), 0, r);
  ASSERT_TRUE(per_indiv && relative);
  // Locus 3 reads ?, 0, 0, so it has no presence and is 0 in both modes. The divisors are 3
  // individuals and 5 presences.
  const std::vector<long double> want1 = {2.0L / 3, 1.0L / 3, 0, 2.0L / 3};
  const std::vector<long double> want0 = {2.0L / 5, 1.0L / 5, 0, 2.0L / 5};
  EXPECT_EQ(*per_indiv, want1);
  EXPECT_EQ(*relative, want0);
  EXPECT_TRUE(r.errors.empty());
}

TEST(IndividualFrequencies, HandMadeMatrix) {
  Program p;
  testing::SetData(p, {"10?1", "1100", "0?01"});
  RecordingReporter r;
  const auto f = IndividualFrequencies(ViewOf(p.data), r);
  ASSERT_TRUE(f);
  const std::vector<long double> want = {0.5L, 0.5L, 0.25L};
  EXPECT_EQ(*f, want);
}

TEST(Frequencies, AgreeWithReferenceOnRandomMatrices) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 gen(seed);
  // Presence/missing chances from sparse to saturated, so all-present and all-missing loci
  // (ties of every kind) turn up.
  const double chances[][2] = {{0.5, 0.1}, {0.95, 0.0}, {0.05, 0.6}, {1.0, 0.0}, {0.3, 0.3}};
  for (int round = 0; round < 60; ++round) {
    // Both sizes run from 1 to 40, so neither count is ever zero and the mode 1 and per-individual
    // divisors stay positive.
    const int n = 1 + static_cast<int>(gen() % 40), L = 1 + static_cast<int>(gen() % 40);
    const auto& ch = chances[round % 5];
    Program p;
    testing::SetData(p, RandomRows(gen, n, L, ch[0], ch[1]));
    // A copy of the raw cells, used both to look for any presence and to check afterwards that no
    // call wrote to the matrix.
    const std::vector<uint8_t> before = p.data.DataMatrix;
    RecordingReporter r;
    const MatrixView m = ViewOf(p.data);
    const bool any_presence = std::find(before.begin(), before.end(), kPresent) != before.end();
    for (int mode : {0, 1}) {
      const auto f = LocusFrequencies(m, mode, r);
      ASSERT_TRUE(f) << "seed " << seed;
      const auto want = ReferenceLocus(p.data, mode);
      ASSERT_EQ(f->size(), want.size());
      long double sum = 0;
      for (size_t l = 0; l < want.size(); ++l) {
        // NaN never compares equal, so these loci are checked with isnan and left out of the sum.
        if (mode == 0 && !any_presence) {
          EXPECT_TRUE(std::isnan((*f)[l])) << "seed " << seed;
          continue;
        }
        // Exact equality: each result must match the reference's count quotient to the last bit,
        // not just up to rounding.
        EXPECT_EQ((*f)[l], want[l]) << "seed " << seed << " mode " << mode << " locus " << l + 1;
        EXPECT_GE((*f)[l], 0.0L);
        if (mode == 1) {
          // A locus count never exceeds the individual count, so mode 1 frequencies lie in [0, 1].
          EXPECT_LE((*f)[l], 1.0L) << "seed " << seed;
        }
        sum += (*f)[l];
      }
      if (mode == 0 && any_presence) {
        // Mode 0 shares of the total add up to 1, within the rounding of at most 40 summed
        // quotients.
        EXPECT_NEAR(static_cast<double>(sum), 1.0, 1e-12) << "seed " << seed;
      }
    }
    const auto fi = IndividualFrequencies(m, r);
    ASSERT_TRUE(fi);
    EXPECT_EQ(*fi, ReferenceIndiv(p.data)) << "seed " << seed;
    EXPECT_EQ(p.data.DataMatrix, before) << "the matrix was changed";
    EXPECT_TRUE(r.errors.empty());
  }
}

TEST(Frequencies, BadCellCodeStopsWithItsMessage) {
  Program p;
  testing::SetData(p, {"101", "011"});
  // Puts the bad code 7 into one cell, so both functions must refuse the matrix.
  p.data.SetCell(2, 3, 7);
  RecordingReporter r;
  EXPECT_FALSE(LocusFrequencies(ViewOf(p.data), 0, r));
  EXPECT_FALSE(IndividualFrequencies(ViewOf(p.data), r));
  const std::vector<std::string> want = {"Frequencies: Data Matrix Error",
                                         "Frequencies (indiv): Data Matrix Error"};
  // Each failing call reports exactly one message, in call order, and returns an empty result.
  EXPECT_EQ(r.errors, want);
}

}  // namespace
}  // namespace velk
