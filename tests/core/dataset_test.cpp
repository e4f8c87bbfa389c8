// The data set: cell layout, counts, transposition, labels, the original copy and release.
#include "core/dataset.h"

#include <gtest/gtest.h>

#include <random>

#include "test_support.h"

namespace velk {
namespace {

// 3 individuals, 2 loci: locus 1 reads 1 0 ?, locus 2 reads 0 1 1.
DataSet Small() {
  // Cells are stored locus by locus: indices 0 to 2 hold locus 1 for individuals 1 to 3, and
  // indices 3 to 5 hold locus 2; the 9 at index 2 is the missing code that CellAt(3, 1) reads back
  // below.
  DataSet d;
  d.IndivCount = 3;
  d.LocusCount = 2;
  d.DataMatrix = {1, 0, 9, 0, 1, 1};
  d.MatrixSize = 6;
  // The counts are set before the default labels are made, because those label lists are sized
  // from IndivCount and LocusCount.
  d.MakeDefaultIndivLabels();
  d.MakeDefaultLocusLabels();
  d.DataLoaded = true;
  return d;
}

// CellAt and SetCell take (individual, locus), both counted from 1, and address (locus - 1) *
// IndivCount + (individual - 1); so (3, 1) reads index 2 and (2, 2) writes index 1 * 3 + 1 = 4.
TEST(DataSet, CellsAreStoredLocusByLocus) {
  DataSet d = Small();
  EXPECT_EQ(d.CellAt(1, 1), 1);
  EXPECT_EQ(d.CellAt(3, 1), 9);
  EXPECT_EQ(d.CellAt(1, 2), 0);
  EXPECT_EQ(d.CellAt(3, 2), 1);
  d.SetCell(2, 2, kMissing);
  EXPECT_EQ(d.DataMatrix[(2 - 1) * 3 + (2 - 1)], kMissing);
  EXPECT_EQ(d.DataMatrix, (std::vector<uint8_t>{1, 0, 9, 0, 9, 1}));
}

// Individual 1 holds 1 at locus 1 and 0 at locus 2, so it has one presence and one absence; locus
// 2 reads 0 1 1, which gives two presences and no missing cell.
TEST(DataSet, CountsPerIndividualAndLocus) {
  const DataSet d = Small();
  EXPECT_EQ(d.CountInIndiv(1, kPresent), 1u);
  EXPECT_EQ(d.CountInIndiv(1, kAbsent), 1u);
  EXPECT_EQ(d.CountInIndiv(3, kMissing), 1u);
  EXPECT_EQ(d.CountInIndiv(3, kPresent), 1u);
  EXPECT_EQ(d.CountInLocus(1, kPresent), 1u);
  EXPECT_EQ(d.CountInLocus(1, kMissing), 1u);
  EXPECT_EQ(d.CountInLocus(2, kPresent), 2u);
  EXPECT_EQ(d.CountInLocus(2, kMissing), 0u);
}

// A default-constructed set has zero of the other dimension and no matrix, and both counts still
// come out 0.
TEST(DataSet, CountsOverAnEmptyDimensionAreZero) {
  DataSet no_loci;
  no_loci.IndivCount = 4;
  EXPECT_EQ(no_loci.CountInIndiv(2, kPresent), 0u);
  DataSet no_indivs;
  no_indivs.LocusCount = 4;
  EXPECT_EQ(no_indivs.CountInLocus(3, kAbsent), 0u);
}

// Plain transposition, for comparison with the tiled one.
std::vector<uint8_t> PlainTranspose(const std::vector<uint8_t>& s, size_t r, size_t c) {
  // Row k, column m of the r by c source lands at m * r + k; for 2 rows of 3, the 4 at row 1,
  // column 0 moves to index 1.
  std::vector<uint8_t> out(r * c);
  for (size_t k = 0; k < r; ++k)
    for (size_t m = 0; m < c; ++m) out[m * r + k] = s[k * c + m];
  return out;
}

TEST(TransposeBlock, MovesRowKColumnMToMTimesRPlusK) {
  // 2 rows of 3: 1 2 3 / 4 5 6.
  EXPECT_EQ(TransposeBlock({1, 2, 3, 4, 5, 6}, 2, 3), (std::vector<uint8_t>{1, 4, 2, 5, 3, 6}));
  // With zero rows the result is empty, whatever the column count.
  EXPECT_TRUE(TransposeBlock({}, 0, 7).empty());
}

TEST(TransposeBlock, AgreesWithPlainTranspositionOnRandomShapes) {
  // The seed goes into the trace and into every assertion message, so that a failing shape can be
  // reproduced.
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int round = 0; round < 60; ++round) {
    // Shapes around the tile size, and thin ones.
    const size_t r = 1 + rng() % 200, c = 1 + rng() % 200;
    std::vector<uint8_t> s(r * c);
    for (auto& b : s) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> before = s;
    ASSERT_EQ(TransposeBlock(s, r, c), PlainTranspose(s, r, c))
        << "seed " << seed << " shape " << r << " x " << c;
    // TransposeBlock must return a new vector and leave its input as it was.
    ASSERT_EQ(s, before) << "the source must not change";
  }
}

TEST(Labels, AddLabelCutsTo20AndStopsAtTheLocusLimit) {
  LabelList list;
  // The 25-character label is kept as its first 20 characters, and the empty label is accepted as
  // a label of its own.
  EXPECT_TRUE(AddLabel(list, "abcdefghijklmnopqrstuvwxy"));
  EXPECT_EQ(list.back(), "abcdefghijklmnopqrst");
  EXPECT_TRUE(AddLabel(list, ""));
  EXPECT_EQ(list.size(), 2u);
  // Filling up to kMaxLabels ends at kMaxLoci entries, so the two limits agree; once the list is
  // full, AddLabel returns false and leaves the list unchanged.
  for (size_t k = list.size(); k < kMaxLabels; ++k) ASSERT_TRUE(AddLabel(list, "x"));
  EXPECT_EQ(list.size(), size_t{kMaxLoci});
  EXPECT_FALSE(AddLabel(list, "one too many"));
  EXPECT_EQ(list.size(), size_t{kMaxLoci});
  ClearLabels(list);
  EXPECT_TRUE(list.empty());
}

TEST(Labels, DefaultLabelsAreNumberedFromOneWithoutLeadingZeros) {
  DataSet d;
  d.IndivCount = 12;
  d.LocusCount = 10;
  // The stale entry is replaced rather than appended to, so the list ends at exactly 12 labels.
  d.IndivLabels = {"old"};
  d.MakeDefaultIndivLabels();
  d.MakeDefaultLocusLabels();
  ASSERT_EQ(d.IndivLabelCount(), 12);
  ASSERT_EQ(d.LocusLabelCount(), 10);
  EXPECT_EQ(d.IndivLabels[0], "OTU1");
  EXPECT_EQ(d.IndivLabels[9], "OTU10");
  EXPECT_EQ(d.IndivLabels[11], "OTU12");
  EXPECT_EQ(d.LocusLabels[0], "Locus1");
  EXPECT_EQ(d.LocusLabels[9], "Locus10");
}

// FindIndiv returns the 1-based position of the first label that matches exactly, and 0 when none
// does.
TEST(FindIndiv, ExactFirstMatchOrZero) {
  DataSet d;
  EXPECT_EQ(d.FindIndiv("A"), 0u) << "no label list";
  d.IndivCount = 4;
  d.IndivLabels = {"A", "B", "a", "B"};
  EXPECT_EQ(d.FindIndiv("B"), 2u) << "the first of two equal names";
  EXPECT_EQ(d.FindIndiv("a"), 3u);
  EXPECT_EQ(d.FindIndiv("b"), 0u) << "case matters";
  EXPECT_EQ(d.FindIndiv(" A"), 0u) << "no trimming";
  const std::string long_name = "Individual_with_25_chars";
  // This becomes the fifth label while IndivCount stays 4, and it is still found at position 5, so
  // the search runs over the whole label list.
  AddLabel(d.IndivLabels, long_name + "x");
  EXPECT_EQ(d.FindIndiv(long_name + "x"), 0u) << "stored cut to 20, the full name is not found";
  EXPECT_EQ(d.FindIndiv(long_name.substr(0, 20)), 5u);
}

TEST(OriginalCopy, CopiesMatrixCountsAndLabelsAndReplacesThePreviousCopy) {
  DataSet d = Small();
  // The copy is independent: later edits to the working cell and label do not reach it, and the
  // second call replaces it with the edited state.
  d.TakeOriginalCopy();
  d.SetCell(1, 1, kAbsent);
  d.IndivLabels[0] = "changed";
  EXPECT_EQ(d.OrigMatrix, (std::vector<uint8_t>{1, 0, 9, 0, 1, 1}));
  EXPECT_EQ(d.OrigIndivLabels[0], "OTU1");
  EXPECT_EQ(d.OrigIndivCount, 3);
  EXPECT_EQ(d.OrigLocusCount, 2);
  d.TakeOriginalCopy();
  EXPECT_EQ(d.OrigMatrix[0], kAbsent);
  EXPECT_EQ(d.OrigIndivLabels[0], "changed");
  EXPECT_EQ(d.OrigLocusLabels, d.LocusLabels);
}

TEST(OriginalCopy, NeverCopiesPastTheMatrix) {
  DataSet d = Small();
  // The copy takes its length from DataMatrix and not from MatrixSize.
  d.MatrixSize = 1000;  // larger than the matrix
  d.TakeOriginalCopy();
  EXPECT_EQ(d.OrigMatrix.size(), 6u);
}

TEST(ReleaseDataSet, LeavesNoMatrixNoLabelsAndZeroCounts) {
  DataSet d = Small();
  d.TakeOriginalCopy();
  // Release empties the working set, and an empty set with zero counts still passes Consistent;
  // the original copy needs its own release, which also zeroes MatrixSize.
  d.ReleaseDataSet();
  EXPECT_FALSE(d.DataLoaded);
  EXPECT_TRUE(d.DataMatrix.empty());
  EXPECT_TRUE(d.IndivLabels.empty());
  EXPECT_TRUE(d.LocusLabels.empty());
  EXPECT_TRUE(d.Consistent());
  EXPECT_EQ(d.OrigMatrix.size(), 6u) << "the original copy is not part of the release";
  d.ReleaseOriginalCopy();
  EXPECT_TRUE(d.OrigMatrix.empty());
  EXPECT_EQ(d.MatrixSize, 0);
}

TEST(DataSet, ConsistentChecksCountsLabelsAndCodes) {
  DataSet d = Small();
  EXPECT_TRUE(d.Consistent());
  // A cell code of 2 fails the check; after the code is restored, a label list one short of
  // IndivCount fails it as well.
  d.DataMatrix[2] = 2;
  EXPECT_FALSE(d.Consistent());
  d.DataMatrix[2] = 9;
  d.IndivLabels.pop_back();
  EXPECT_FALSE(d.Consistent());
}

}  // namespace
}  // namespace velk
