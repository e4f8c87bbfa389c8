// RemoveUnits with its criteria, the monomorphism tests, ReplaceMissing and RestoreOriginal.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/filter.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::RecordingReporter;

using testing::SetData;

// The rows of individuals the data set holds now ("10?").
std::vector<std::string> Rows(const DataSet& d) {
  // CellAt takes indices starting at 1, so both loops run from 1 up to and including the count,
  // and each individual becomes one string with one character per locus.
  std::vector<std::string> rows;
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    std::string r;
    for (unsigned l = 1; l <= d.LocusCount; ++l) {
      const uint8_t c = d.CellAt(i, l);
      // Any code other than kPresent and kAbsent prints as '?', so kMissing and an unreadable code
      // such as 2 look the same in these strings.
      r += c == kPresent ? '1' : c == kAbsent ? '0' : '?';
    }
    rows.push_back(r);
  }
  return rows;
}

TEST(Monomorphic, BothDefinitions) {
  struct Case {
    // c1, c0 and c9 are the counts of presences, absences and missing cells in one unit; presence
    // and absence are the expected answers of the two definitions.
    uint32_t c1, c0, c9;
    bool presence, absence;
  };
  // Read from the table: a unit is monomorphic for presence when it has no absences and at least
  // as many presences as missing cells, likewise for absence, and a unit of only missing cells is
  // neither.
  const Case cases[] = {
      {3, 0, 5, false, false},                          // fewer presences than missing cells
      {5, 0, 3, true, false},  {4, 0, 4, true, false},  // ties count as monomorphic
      {0, 4, 4, false, true},  {0, 3, 5, false, false},
      {0, 6, 0, false, true},  {0, 0, 4, false, false},  // missing cells only
      {2, 1, 0, false, false}, {1, 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c1) + "/" + std::to_string(c.c0) + "/" + std::to_string(c.c9));
    EXPECT_EQ(IsMonomorphicPresence(c.c1, c.c0, c.c9), c.presence);
    EXPECT_EQ(IsMonomorphicAbsence(c.c1, c.c0, c.c9), c.absence);
    // Monomorphic() must equal the union of the two definitions; its UnitCounts takes the sum of
    // the three counts as the fourth field, the unit's cell total.
    EXPECT_EQ(Monomorphic()({c.c1, c.c0, c.c9, c.c1 + c.c0 + c.c9}), c.presence || c.absence);
  }
}

// Quotients in extended precision against the double threshold: an exact share at the threshold
// counts as above it when the double lies below the decimal (0.18, 0.3, 0.7, 0.95), as below it
// when the double lies above (0.05), and as equal when the threshold is exact (0.25).
TEST(Criteria, ThresholdBoundaries) {
  // counts is {c1, c0, c9, cell total}; removed is whether the criterion picks that unit.
  struct Case {
    const char* what;
    RemovalCriterion criterion;
    UnitCounts counts;
    bool removed;
  };
  // Shares divide by the fourth field, so the first case is 9/50 and the case with 4 presences and
  // 4 missing cells has a band frequency of 4/8 = 0.5, not below 0.5; with a zero total no share
  // exists, so even -1.0 or 2.0 removes nothing.
  const Case cases[] = {
      {"9 of 50 missing > 0.18", MissingShareAbove(0.18), {41, 0, 9, 50}, true},
      {"8 of 50 missing", MissingShareAbove(0.18), {42, 0, 8, 50}, false},
      {"18 of 100 missing", MissingShareAbove(0.18), {82, 0, 18, 100}, true},
      {"5 of 20 missing > 0.25", MissingShareAbove(0.25), {15, 0, 5, 20}, false},
      {"6 of 20 missing", MissingShareAbove(0.25), {14, 0, 6, 20}, true},
      {"3 of 10 bands < 0.3", BandFrequencyBelow(0.3), {3, 7, 0, 10}, false},
      {"2 of 10 bands < 0.3", BandFrequencyBelow(0.3), {2, 8, 0, 10}, true},
      {"7 of 10 bands > 0.7", BandFrequencyAbove(0.7), {7, 3, 0, 10}, true},
      {"missing cells stay in the denominator", BandFrequencyBelow(0.5), {4, 0, 4, 8}, false},
      {"1 of 20 bands < 0.05", BandFrequencyBelow(0.05), {1, 19, 0, 20}, true},
      {"2 of 20 bands", BandFrequencyBelow(0.05), {2, 18, 0, 20}, false},
      {"19 of 20 bands > 0.95", BandFrequencyAbove(0.95), {19, 1, 0, 20}, true},
      {"18 of 20 bands", BandFrequencyAbove(0.95), {18, 2, 0, 20}, false},
      // Thresholds exact in binary: equal is not above (or below).
      {"3 of 4 bands at 0.75", BandFrequencyAbove(0.75), {3, 1, 0, 4}, false},
      {"1 of 4 bands at 0.25", BandFrequencyBelow(0.25), {1, 3, 0, 4}, false},
      {"2 of 4 missing at 0.5", MissingShareAbove(0.5), {2, 0, 2, 4}, false},
      {"no cells: no share", MissingShareAbove(-1.0), {0, 0, 0, 0}, false},
      {"no cells: no frequency", BandFrequencyBelow(2.0), {0, 0, 0, 0}, false},
      {"more missing than presences", MoreMissingThanPresences(), {2, 0, 3, 5}, true},
      {"as many missing as presences", MoreMissingThanPresences(), {3, 0, 3, 6}, false},
  };
  // All cases share one assertion, so each prints its label when it fails.
  for (const Case& c : cases) EXPECT_EQ(c.criterion(c.counts), c.removed) << c.what;
  // The extended quotient is what decides: in double 9/50 equals the threshold.
  EXPECT_EQ(9.0 / 50.0, 0.18);
}

TEST(RemoveUnits, IndividualsKeepOrderLabelsAndTheRest) {
  Program p;
  SetData(p, {"1?1", "???", "101", "?0?", "000"});
  DataSet& d = p.data;
  d.IndivLabels[0] = "first";
  // The original copy is taken before the removal so the test can check that RemoveUnits leaves
  // OrigMatrix as it was.
  d.TakeOriginalCopy();
  const auto orig = d.OrigMatrix;
  const auto locus_labels = d.LocusLabels;
  RecordingReporter rep;
  // The missing shares are 1/3, 3/3, 0, 2/3 and 0, so individuals 2 and 4 exceed 0.5 and go, which
  // leaves 1, 3 and 5 in their order with their labels.
  auto r = RemoveUnits(d, Dimension::Individuals, MissingShareAbove(0.5), rep);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 2u);
  EXPECT_EQ(d.IndivCount, 3);
  EXPECT_EQ(d.LocusCount, 3);
  EXPECT_EQ(Rows(d), (std::vector<std::string>{"1?1", "101", "000"}));
  EXPECT_EQ(d.IndivLabels, (LabelList{"first", "OTU3", "OTU5"}));
  EXPECT_EQ(d.LocusLabels, locus_labels);
  // 3 kept individuals times 3 loci: the matrix holds only the kept cells.
  EXPECT_EQ(d.DataMatrix.size(), 9u);
  EXPECT_EQ(d.MatrixSize, 15);  // only load and restore set it
  EXPECT_EQ(d.OrigMatrix, orig);
  EXPECT_TRUE(rep.errors.empty());
}

TEST(RemoveUnits, LociKeepOrderLabelsAndTheRest) {
  Program p;
  SetData(p, {"10?1", "10?1", "00?1"});
  DataSet& d = p.data;
  RecordingReporter rep;
  // The columns are mixed, all absent, all missing and all present; loci 2 and 4 go, while the
  // all-missing locus 3 is monomorphic under neither definition.
  auto r = RemoveUnits(d, Dimension::Loci, Monomorphic(), rep);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 2u);  // the all-absence and the all-presence locus; the missing one stays
  EXPECT_EQ(Rows(d), (std::vector<std::string>{"1?", "1?", "0?"}));
  EXPECT_EQ(d.LocusLabels, (LabelList{"Locus1", "Locus3"}));
  EXPECT_EQ(d.IndivLabels, (LabelList{"OTU1", "OTU2", "OTU3"}));
}

TEST(RemoveUnits, EverythingAndNothing) {
  Program p;
  SetData(p, {"1?", "0?"});
  DataSet& d = p.data;
  RecordingReporter rep;
  // Locus 2 is wholly missing, a share of exactly 1.0, which is not above 1.0, so nothing is
  // removed.
  auto none = RemoveUnits(d, Dimension::Loci, MissingShareAbove(1.0), rep);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(*none, 0u);
  EXPECT_EQ(Rows(d), (std::vector<std::string>{"1?", "0?"}));

  // A criterion that is always true removes every individual; the matrix empties while LocusCount
  // and the locus labels stay at 2.
  auto all = RemoveUnits(
      d, Dimension::Individuals, [](const UnitCounts&) { return true; }, rep);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, 2u);
  EXPECT_EQ(d.IndivCount, 0);
  EXPECT_EQ(d.LocusCount, 2);
  EXPECT_TRUE(d.DataMatrix.empty());
  EXPECT_TRUE(d.IndivLabels.empty());
  EXPECT_EQ(d.LocusLabels.size(), 2u);
  // With no individuals a locus has no missing share, so nothing more is removed by it.
  auto after = RemoveUnits(d, Dimension::Loci, MissingShareAbove(0.0), rep);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, 0u);
  EXPECT_TRUE(rep.errors.empty());
}

TEST(RemoveUnits, CountsThatDoNotAddUpChangeNothing) {
  Program p;
  SetData(p, {"10", "01"});
  DataSet& d = p.data;
  // Cell (2,2) gets code 2, which is none of the three codes, so the counts of that individual and
  // that locus no longer add up to their cell totals.
  d.SetCell(2, 2, 2);  // a code that cannot be read
  const auto before = d.DataMatrix;
  // Both dimensions must fail the same way: no value, one message and an untouched data set, even
  // though the criterion would remove every unit.
  for (Dimension dim : {Dimension::Individuals, Dimension::Loci}) {
    RecordingReporter rep;
    auto r = RemoveUnits(
        d, dim, [](const UnitCounts&) { return true; }, rep);
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(rep.errors, (std::vector<std::string>{"Data matrix error."}));
    EXPECT_EQ(d.DataMatrix, before);
    EXPECT_EQ(d.IndivCount, 2);
    EXPECT_EQ(d.LocusCount, 2);
    EXPECT_EQ(d.IndivLabels.size(), 2u);
  }
}

// Plain reference: counts through the data set's own per-unit counters, the new data set built
// cell by cell.
DataSet ReferenceRemove(const DataSet& d, Dimension dim, const RemovalCriterion& remove,
                        uint32_t& removed) {
  // The reference counts each unit through CountInIndiv or CountInLocus instead of one pass over
  // the matrix, so it checks RemoveUnits' counting by another route.
  const bool by_indiv = dim == Dimension::Individuals;
  const unsigned units = by_indiv ? d.IndivCount : d.LocusCount;
  std::vector<unsigned> kept;
  for (unsigned u = 1; u <= units; ++u) {
    UnitCounts c;
    for (uint8_t code : {kPresent, kAbsent, kMissing}) {
      const uint32_t n = by_indiv ? d.CountInIndiv(u, code) : d.CountInLocus(u, code);
      (code == kPresent ? c.c1 : code == kAbsent ? c.c0 : c.c9) = n;
    }
    // The fourth field is the size of the other dimension, which equals c1 + c0 + c9 here because
    // the random rows hold only the three codes.
    c.other = by_indiv ? d.LocusCount : d.IndivCount;
    if (!remove(c)) kept.push_back(u);
  }
  removed = units - static_cast<uint32_t>(kept.size());
  // Copying the whole data set keeps every field that is not rebuilt below; only the counts, the
  // matrix and one label list are replaced.
  DataSet out = d;
  if (by_indiv)
    out.IndivCount = static_cast<uint16_t>(kept.size());
  else
    out.LocusCount = static_cast<uint32_t>(kept.size());
  // The new matrix is sized from the kept counts and zero-filled before SetCell writes every cell.
  out.DataMatrix.assign(static_cast<size_t>(out.IndivCount) * out.LocusCount, 0);
  (by_indiv ? out.IndivLabels : out.LocusLabels).clear();
  for (size_t k = 0; k < kept.size(); ++k)
    (by_indiv ? out.IndivLabels : out.LocusLabels)
        .push_back((by_indiv ? d.IndivLabels : d.LocusLabels)[kept[k] - 1]);
  for (unsigned i = 1; i <= out.IndivCount; ++i)
    for (unsigned l = 1; l <= out.LocusCount; ++l)
      out.SetCell(i, l, by_indiv ? d.CellAt(kept[i - 1], l) : d.CellAt(i, kept[l - 1]));
  return out;
}

TEST(RemoveUnits, AgreesWithPlainReferenceOnRandomData) {
  // The seed goes into the trace so a failing round can be replayed.
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 gen(seed);
  for (int round = 0; round < 200; ++round) {
    // Both sides run from 1 to 12, so a data set is never empty.
    const size_t n = 1 + gen() % 12, L = 1 + gen() % 12;
    // Tie-heavy: few distinct shares, thresholds on exact fractions.
    const int missing_pct = static_cast<int>(gen() % 60);
    std::vector<std::string> rows(n, std::string(L, '0'));
    for (auto& r : rows)
      for (auto& c : r) c = static_cast<int>(gen() % 100) < missing_pct ? '?' : "01"[gen() % 2];
    Program p;
    testing::SetData(p, rows);
    // The threshold is one of 0.0, 0.1, …, 1.0, so shares of small tables often land exactly on
    // it.
    const double t = static_cast<double>(gen() % 11) / 10.0;
    const RemovalCriterion criteria[] = {
        MissingShareAbove(t), BandFrequencyBelow(t), BandFrequencyAbove(t),     Monomorphic(),
        MonomorphicAbsence(), MonomorphicPresence(), MoreMissingThanPresences()};
    // gen() % 7 picks any of the seven criteria.
    const auto& criterion = criteria[gen() % 7];
    const Dimension dim = gen() % 2 ? Dimension::Individuals : Dimension::Loci;
    uint32_t expected_removed = 0;
    // The reference runs first, on the same starting data, because RemoveUnits changes p.data in
    // place.
    const DataSet expected = ReferenceRemove(p.data, dim, criterion, expected_removed);
    RecordingReporter rep;
    auto r = RemoveUnits(p.data, dim, criterion, rep);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(*r, expected_removed) << "round " << round;
    ASSERT_EQ(p.data.IndivCount, expected.IndivCount);
    ASSERT_EQ(p.data.LocusCount, expected.LocusCount);
    ASSERT_EQ(p.data.DataMatrix, expected.DataMatrix) << "round " << round;
    ASSERT_EQ(p.data.IndivLabels, expected.IndivLabels);
    ASSERT_EQ(p.data.LocusLabels, expected.LocusLabels);
  }
}

TEST(RestoreOriginal, BringsBackTheLoadedDataSetAfterRemovals) {
  Program p;
  SetData(p, {"1?10", "0?00", "1111", "????"});
  DataSet& d = p.data;
  // The loaded state is copied before any change so every field can be compared after the restore.
  const DataSet loaded = d;
  RecordingReporter rep;
  // ASSERT_TRUE on the returned optional checks only that a value exists: the wholly missing
  // fourth individual goes, and the locus pass that follows removes none, yet a count of 0 still
  // passes.
  ASSERT_TRUE(RemoveUnits(d, Dimension::Individuals, MissingShareAbove(0.5), rep));
  ASSERT_TRUE(RemoveUnits(d, Dimension::Loci, Monomorphic(), rep));
  Random rng;
  // Source and target are the same vector; with p = 1.0 every missing cell becomes a presence.
  ReplaceMissing(d.DataMatrix, d.DataMatrix, 1.0, rng);
  ASSERT_NE(d.DataMatrix, loaded.DataMatrix);
  // MatrixSize is set to a wrong value so that the check below shows restore sets it back to 4 × 4
  // = 16.
  d.MatrixSize = 1;
  RestoreOriginal(d);
  EXPECT_EQ(d.IndivCount, loaded.IndivCount);
  EXPECT_EQ(d.LocusCount, loaded.LocusCount);
  EXPECT_EQ(d.DataMatrix, loaded.DataMatrix);
  EXPECT_EQ(d.IndivLabels, loaded.IndivLabels);
  EXPECT_EQ(d.LocusLabels, loaded.LocusLabels);
  EXPECT_EQ(d.MatrixSize, 16);
  EXPECT_EQ(d.OrigMatrix, loaded.OrigMatrix);  // kept for the next restore
  // A second restore gives the same matrix, since OrigMatrix is kept.
  RestoreOriginal(d);
  EXPECT_EQ(d.DataMatrix, loaded.DataMatrix);
}

std::vector<uint8_t> Cells(const std::string& codes) {
  std::vector<uint8_t> v;
  // '?' becomes kMissing and every other character is taken as its digit value.
  for (char c : codes) v.push_back(c == '?' ? kMissing : static_cast<uint8_t>(c - '0'));
  return v;
}

TEST(ReplaceMissing, ZeroAndOneReplaceWithoutDrawing) {
  const auto source = Cells("1?0??1");
  for (double p : {0.0, 1.0}) {
    // Both generators get the same seed, so comparing their next outputs shows whether
    // ReplaceMissing drew any numbers.
    Random rng, untouched;
    rng.Seed(7);
    untouched.Seed(7);
    std::vector<uint8_t> target;
    ReplaceMissing(source, target, p, rng);
    EXPECT_EQ(target, Cells(p == 0.0 ? "100001" : "110111"));
    EXPECT_EQ(rng.Next(), untouched.Next()) << "no draw for p = " << p;
  }
}

TEST(ReplaceMissing, HalfChangesOnlyMissingCellsAtRandom) {
  std::vector<uint8_t> source;
  // Every fourth cell is missing, 1000 in all; the rest store k % 3 == 0 as 1 or 0.
  for (int k = 0; k < 4000; ++k) source.push_back(k % 4 == 0 ? kMissing : k % 3 == 0);
  Random rng;
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  rng.Seed(seed);
  std::vector<uint8_t> a, b;
  ReplaceMissing(source, a, 0.5, rng);
  // The second run continues the same generator, so it must differ from the first.
  ReplaceMissing(source, b, 0.5, rng);
  size_t ones = 0, missing = 0;
  for (size_t k = 0; k < source.size(); ++k) {
    if (source[k] != kMissing) {
      ASSERT_EQ(a[k], source[k]);
      ASSERT_EQ(b[k], source[k]);
    } else {
      ++missing;
      ASSERT_TRUE(a[k] == kPresent || a[k] == kAbsent);
      ones += a[k];
    }
  }
  EXPECT_NE(a, b);  // the generator is not re-seeded between runs
  // 1000 draws: 0.5 +- 0.08 is more than 5 standard deviations.
  EXPECT_NEAR(static_cast<double>(ones) / missing, 0.5, 0.08);
}

TEST(ReplaceMissing, DrawAtTheFractionGivesAPresence) {
  // x <= p gives 1: a generator whose next draw is known decides the boundary.
  Random probe;
  probe.Seed(11);
  // The probe has the same seed as rng below, so x is exactly the first draw rng will make.
  const double x = probe.UniformReal();
  // p = x sits on the boundary and must give a presence; the largest double below x must give an
  // absence.
  for (auto [p, code] : {std::pair{x, kPresent}, std::pair{std::nextafter(x, 0.0), kAbsent}}) {
    Random rng;
    rng.Seed(11);
    std::vector<uint8_t> target;
    ReplaceMissing(Cells("?"), target, p, rng);
    EXPECT_EQ(target[0], code);
  }
}

}  // namespace
}  // namespace velk
