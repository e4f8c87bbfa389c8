// Data sets beyond 65535 loci: 12 individuals by 70000 loci through the reader (both
// orientations) and the writer, a locus filter, similarity, locus sets, AMOVA and two exports,
// each checked against a plain computation over the cells made here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/filter.h"
#include "core/groups.h"
#include "core/reader.h"
#include "core/selection.h"
#include "core/writer.h"
#include "core_test_util.h"
#include "export/band_matrix.h"
#include "export/popgen.h"
#include "stats/amova.h"
#include "stats/pair_counts.h"
#include "stats/similarity.h"
#include "test_support.h"
#include "trees/replicates.h"
#include "util/random.h"

namespace velk {
namespace {

using testing::RecordingReporter;
using testing::SameDataSet;
using testing::ScratchDir;
using testing::SplitLines;
using testing::WriteFile;

// Builds one seeded 12 by 70000 data set and checks each component that handles more than 65535
// loci against a direct loop over the same cells. The components are the writer, the reader in
// both orientations, the monomorphic filter, every similarity kernel, resampled packing, locus
// sets, AMOVA and two exports. Big() is the shared source and Cell() reads its locus-major matrix,
// so every expectation is derived from Cell() and compared with the component's output. The reader
// must still refuse more than 65535 individuals. kN is the individual count used throughout.
constexpr unsigned kN = 12;
// 70000 is above 65535, so locus indices, counts and set sizes here all need more than 16 bits.
constexpr uint32_t kL = 70000;

// Random cells, about one in eight missing; every 7th locus all present and every 11th all
// absent but one missing cell, so that a filter for monomorphic loci has loci to find.
std::vector<uint8_t> RandomCells(uint64_t seed) {
  std::mt19937_64 g(seed);
  // Locus-major layout: the kN cells of locus l sit at indices l*kN to l*kN+11.
  std::vector<uint8_t> cells(size_t{kN} * kL);
  for (uint32_t l = 0; l < kL; ++l)
    for (unsigned i = 0; i < kN; ++i) {
      // r runs from 0 to 7: 0 gives missing (one in eight), the four odd values give presence and
      // 2, 4 and 6 give absence.
      const uint64_t r = g() % 8;
      uint8_t c = r == 0 ? kMissing : r % 2 ? kPresent : kAbsent;
      // Loci 3, 10, 17 and so on are forced to all present.
      if (l % 7 == 3) c = kPresent;
      // This rule comes after the one above, so it wins on loci that meet both, such as 38 (38 % 7
      // == 3 and 38 % 11 == 5): eleven absences and individual 4 missing.
      if (l % 11 == 5) c = i == 4 ? kMissing : kAbsent;
      cells[size_t{l} * kN + i] = c;
    }
  return cells;
}

// Labels count from 1, so Names("I", 3) gives I1, I2, I3.
LabelList Names(const std::string& prefix, uint32_t count) {
  LabelList names;
  for (uint32_t k = 1; k <= count; ++k) names.push_back(prefix + std::to_string(k));
  return names;
}

DataSet Big() {
  DataSet d;
  d.IndivCount = kN;
  d.LocusCount = kL;
  d.DataMatrix = RandomCells(testing::TestSeed());
  // MatrixSize mirrors the vector's length, 12 * 70000 = 840000 cells.
  d.MatrixSize = static_cast<int64_t>(d.DataMatrix.size());
  d.IndivLabels = Names("I", kN);
  d.LocusLabels = Names("L", kL);
  d.DataLoaded = true;
  // The original copy is taken only after the matrix and labels are filled, so it holds the same
  // cells and labels.
  d.TakeOriginalCopy();
  return d;
}

// Individual i and locus l both count from 0; every expectation in these tests goes through this
// read of the locus-major matrix.
uint8_t Cell(const DataSet& d, unsigned i, uint32_t l) {  // from 0
  return d.DataMatrix[size_t{l} * d.IndivCount + i];
}

// Maps cells to the default file symbols, with '?' for anything that is neither presence nor
// absence.
char Symbol(uint8_t c) { return c == kPresent ? '1' : c == kAbsent ? '0' : '?'; }

// The file as the writer lays it out: names and cells each followed by a space, CR LF lines.
std::string NativeText(const DataSet& d, bool indiv_in_columns) {
  std::string s;
  // With individuals in columns the rows are loci. The first line lists I1 to I12, each followed
  // by a space, and each locus line is its label, a space and 12 symbols, each followed by a
  // space.
  const uint32_t rows = indiv_in_columns ? d.LocusCount : d.IndivCount;
  const uint32_t cols = indiv_in_columns ? d.IndivCount : d.LocusCount;
  const LabelList& col_names = indiv_in_columns ? d.IndivLabels : d.LocusLabels;
  const LabelList& row_names = indiv_in_columns ? d.LocusLabels : d.IndivLabels;
  for (const auto& name : col_names) s += name + ' ';
  s += "\r\n";
  for (uint32_t r = 0; r < rows; ++r) {
    s += row_names[r] + ' ';
    for (uint32_t c = 0; c < cols; ++c) {
      s += Symbol(indiv_in_columns ? Cell(d, c, r) : Cell(d, r, c));
      s += ' ';
    }
    s += "\r\n";
  }
  // The end-of-data line closes the text.
  return s + "*\r\n";
}

// Both headers are on, so the reader generates neither individual nor locus labels.
FileFormat Named(bool indiv_in_columns) {
  FileFormat f;
  f.IndivInColumns = indiv_in_columns;
  f.IndivHeader = true;
  f.LocusHeader = true;
  return f;
}

TEST(ManyLoci, NativeFileWrittenAndReadInBothOrientations) {
  ScratchDir dir;
  const DataSet big = Big();
  for (bool indiv_in_columns : {true, false}) {
    SCOPED_TRACE(indiv_in_columns ? "individuals in columns" : "individuals in rows");
    const std::string text = NativeText(big, indiv_in_columns);
    std::ostringstream written;
    RecordingReporter w;
    ASSERT_TRUE(WriteDataFile(written, big, Named(indiv_in_columns), w));
    // The writer's output must equal the hand-built text byte for byte, CR LF ends and trailing
    // spaces included.
    EXPECT_TRUE(written.str() == text) << "the writer's file differs";

    // The reader gets the hand-built text rather than the writer's output, so a writer fault
    // cannot cover a reader fault.
    WriteFile("big.txt", text);
    DataSet d;
    RecordingReporter r;
    ASSERT_EQ(ReadDataFile("big.txt", Named(indiv_in_columns), d, r), ReadResult::Success)
        << ::testing::PrintToString(r.errors);
    EXPECT_EQ(d.IndivCount, kN);
    EXPECT_EQ(d.LocusCount, kL);
    EXPECT_EQ(d.MatrixSize, int64_t{kN} * kL);
    // OrigLocusCount and OrigMatrix show that the reader's original copy is also taken at full
    // size.
    EXPECT_EQ(d.OrigLocusCount, kL);
    EXPECT_TRUE(d.DataMatrix == big.DataMatrix);
    EXPECT_TRUE(d.OrigMatrix == big.DataMatrix);
    EXPECT_EQ(d.IndivLabels, big.IndivLabels);
    EXPECT_TRUE(d.LocusLabels == big.LocusLabels);
    EXPECT_TRUE(d.Consistent());
  }
}

TEST(ManyLoci, MoreThan65535IndividualsAreStillRefused) {
  ScratchDir dir;
  const DataSet before = Big();
  // Individuals in rows: 65536 lines of one locus each.
  std::string rows = "L1\n";
  // With both headers, L1 is the only locus name and each "a 1" line is an individual named a with
  // one cell.
  for (int k = 0; k < 65536; ++k) rows += "a 1\n";
  // Individuals in columns: 65536 names on the header line.
  std::string columns;
  for (int k = 0; k < 65536; ++k) columns += "a ";
  const std::pair<std::string, FileFormat> cases[] = {{rows, Named(false)},
                                                      {columns + "\n", Named(true)}};
  for (const auto& [text, format] : cases) {
    WriteFile("many.txt", text);
    // Each case starts from the loaded Big() set, and the refusal must leave it unchanged.
    DataSet d = before;
    RecordingReporter r;
    EXPECT_EQ(ReadDataFile("many.txt", format, d, r), ReadResult::FailedUnchanged);
    EXPECT_EQ(r.errors,
              std::vector<std::string>{"The data block holds more than 65535 individuals."});
    EXPECT_TRUE(SameDataSet(d, before));
  }
}

TEST(ManyLoci, MonomorphicLociRemovedAsAPlainCountSays) {
  DataSet d = Big();
  std::vector<uint32_t> kept;
  for (uint32_t l = 0; l < kL; ++l) {
    uint32_t c1 = 0, c0 = 0, c9 = 0;
    for (unsigned i = 0; i < kN; ++i) {
      const uint8_t c = Cell(d, i, l);
      c1 += c == kPresent;
      c0 += c == kAbsent;
      c9 += c == kMissing;
    }
    // A locus counts as monomorphic when one state never occurs and the other is at least as
    // common as missing cells. The all-absent loci give c0 = 11, c9 = 1 and are monomorphic; an
    // all-missing locus would fail 0 >= 12 on both sides and be kept.
    const bool mono = (c0 == 0 && c1 >= c9) || (c1 == 0 && c0 >= c9);
    if (!mono) kept.push_back(l);
  }
  const DataSet before = d;
  RecordingReporter r;
  const auto removed = RemoveUnits(d, Dimension::Loci, Monomorphic(), r);
  ASSERT_TRUE(removed.has_value());
  // The filter returns the number of loci removed.
  EXPECT_EQ(*removed, kL - kept.size());
  ASSERT_EQ(d.LocusCount, kept.size());
  // The last kept locus lies beyond 65535, so survivors are traced past the 16-bit range.
  ASSERT_GT(kept.back(), 65535u);
  for (uint32_t k = 0; k < kept.size(); ++k) {
    // Kept loci keep their order and labels: k indexes the filtered set and kept[k] the original
    // locus.
    ASSERT_EQ(d.LocusLabels[k], before.LocusLabels[kept[k]]) << k;
    for (unsigned i = 0; i < kN; ++i) ASSERT_EQ(Cell(d, i, k), Cell(before, i, kept[k])) << k;
  }
}

// The pair counts of individuals a and b (from 0), loop by loop.
PairCounts PlainCounts(const DataSet& d, unsigned a, unsigned b) {
  // All nine pairings of present, absent and missing are counted, the first digit for a and the
  // second for b, with 9 for missing; they sum to d.LocusCount.
  PairCounts c;
  for (uint32_t l = 0; l < d.LocusCount; ++l) {
    const uint8_t x = Cell(d, a, l), y = Cell(d, b, l);
    c.c11 += x == kPresent && y == kPresent;
    c.c10 += x == kPresent && y == kAbsent;
    c.c01 += x == kAbsent && y == kPresent;
    c.c00 += x == kAbsent && y == kAbsent;
    c.c19 += x == kPresent && y == kMissing;
    c.c91 += x == kMissing && y == kPresent;
    c.c09 += x == kAbsent && y == kMissing;
    c.c90 += x == kMissing && y == kAbsent;
    c.c99 += x == kMissing && y == kMissing;
  }
  return c;
}

// Division in long double, because the plain values are compared for exact equality with the
// matrix.
long double Ratio(uint64_t n, uint64_t d) {
  return static_cast<long double>(n) / static_cast<long double>(d);
}

// One test a kernel; a kernel this processor cannot run is skipped.
class ManyLociKernel : public ::testing::TestWithParam<KernelIsa> {};

TEST_P(ManyLociKernel, SimilarityAgreesWithPlainCounts) {
  const KernelIsa isa = GetParam();
  if (!KernelIsaSupported(isa))
    GTEST_SKIP() << "the " << KernelIsaName(isa)
                 << " kernel: this processor lacks its instructions";
  const DataSet d = Big();
  // Packed once and shared by every coefficient below.
  const PackedBands packed(d);
  ASSERT_EQ(packed.LocusCount(), kL);
  struct Expected {
    SimForm form;
    uint8_t coefficient;
    long double (*value)(const PairCounts&, uint64_t loci);
  } cases[] = {
      {SimForm::Standard, kJaccard,
       [](const PairCounts& c, uint64_t) {
         // With no shared presence the plain value is 0, so there is no 0 / 0 when c10 and c01 are
         // also 0.
         return c.c11 == 0 ? 0.0L : Ratio(c.c11, uint64_t{c.c11} + c.c10 + c.c01);
       }},
      {SimForm::Standard, kDice,
       [](const PairCounts& c, uint64_t) {
         return Ratio(2ull * c.c11, 2ull * c.c11 + c.c10 + c.c01);
       }},
      {SimForm::Standard, kSMC,
       [](const PairCounts& c, uint64_t) {
         return Ratio(uint64_t{c.c11} + c.c00, uint64_t{c.c11} + c.c00 + c.c10 + c.c01);
       }},
      // The maximum forms count the loci without a scored absence as L minus the others.
      {SimForm::Maximum, kDice,
       [](const PairCounts& c, uint64_t loci) {
         // So a counts the 11, 19, 91 and 99 pairs: a missing cell beside a presence or beside
         // another missing cell scores as a shared presence.
         const uint64_t a = loci - c.c10 - c.c01 - c.c00 - c.c09 - c.c90;
         return Ratio(2 * a, 2 * a + c.c10 + c.c01);
       }},
      {SimForm::Maximum, kSMC,
       [](const PairCounts& c, uint64_t loci) {
         // Every locus that is not a certain mismatch counts as a match. E.g. c10 = 100 and c01 =
         // 50 give b = 69850 and 69850 / 70000.
         const uint64_t b = loci - c.c10 - c.c01;
         return Ratio(b, b + c.c10 + c.c01);
       }},
  };
  for (const auto& c : cases) {
    SimilarityMatrix plain(kN);
    for (unsigned i = 1; i <= kN; ++i)
      for (unsigned j = 1; j <= i; ++j) plain.At(i, j) = c.value(PlainCounts(d, i - 1, j - 1), kL);
    SCOPED_TRACE(CoefficientName(c.coefficient));
    SimilarityMatrix m(kN);
    RecordingReporter r;
    ASSERT_TRUE(ComputeMatrix(c.form, packed, c.coefficient, 6.0, m, r, isa, 2));
    for (unsigned i = 1; i <= kN; ++i)
      for (unsigned j = 1; j <= i; ++j) EXPECT_EQ(m.At(i, j), plain.At(i, j)) << i << "," << j;
  }
}

// One instance per entry of kAllKernelIsas, named by KernelIsaName so a failure names its kernel.
INSTANTIATE_TEST_SUITE_P(EveryKernel, ManyLociKernel, ::testing::ValuesIn(kAllKernelIsas),
                         [](const ::testing::TestParamInfo<KernelIsa>& info) {
                           return std::string(KernelIsaName(info.param));
                         });

TEST(ManyLoci, ResampledLociBeyond65535ArePackedFromTheirSource) {
  const DataSet d = Big();
  Random rng;
  rng.Seed(testing::TestSeed());
  std::vector<uint32_t> loci;
  DrawLoci(kL, rng, loci);
  ASSERT_EQ(loci.size(), kL);
  uint32_t beyond = 0;
  for (uint32_t l : loci) beyond += l > 65535;
  EXPECT_GT(beyond, 0u);  // draws are not folded into 16 bits
  // Built from the raw matrix and the drawn index list, so packed locus k must hold source locus
  // loci[k].
  const PackedBands packed(d.DataMatrix.data(), kN, loci.data(), kL);
  for (uint32_t k = 0; k < kL; ++k)
    for (unsigned i = 0; i < kN; ++i) ASSERT_EQ(packed.Code(i, k), Cell(d, i, loci[k])) << k;
}

TEST(ManyLoci, LocusSetBlockReadBackAndSelected) {
  ScratchDir dir;
  DataSet d = Big();
  // "Most" holds every locus but each 1000th, more members than 16 bits count; "Tail" only loci
  // beyond 65535.
  AStr20 most, tail;
  // Most leaves out loci 0, 1000, ..., 69000, 70 in all, which leaves 69930 members. Tail starts
  // at 65541, the first multiple of 3 from 65540, and runs to 69999, 1487 members.
  for (uint32_t l = 0; l < kL; ++l) {
    if (l % 1000 != 0) most.push_back(d.LocusLabels[l]);
    if (l >= 65540 && l % 3 == 0) tail.push_back(d.LocusLabels[l]);
  }
  TDynFilterArray sets = {testing::GroupEntry("AllLoci", d.LocusLabels, 0),
                          testing::GroupEntry("Most", most, 0),
                          testing::GroupEntry("Tail", tail, 0)};
  RecordingReporter r;
  WriteLocusSetsBlock("sets.txt", true, sets, r);
  TDynFilterArray read;
  // The nonzero start shows that reading resets the current set to 0, AllLoci.
  uint32_t current = 7;
  ReadLocusSetsBlock("sets.txt", read, d, current, r);
  EXPECT_TRUE(r.errors.empty()) << ::testing::PrintToString(r.errors);
  EXPECT_EQ(current, 0u);
  ASSERT_EQ(read.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(read[k].Name, sets[k].Name);
    EXPECT_TRUE(read[k].Members == sets[k].Members) << k;
    EXPECT_EQ(read[k].MemberCount, sets[k].Members.size()) << k;
  }
  EXPECT_EQ(read[1].MemberCount, kL - 70);

  const DataSet whole = d;
  for (uint32_t set : {1u, 2u}) {
    SCOPED_TRACE(read[set].Name);
    uint32_t at = 0;
    // Switches from set 0, all loci, to the chosen set; at reports the set now current.
    ASSERT_TRUE(SelectLocusSet(d, read, at, 0, set, r));
    EXPECT_EQ(at, set);
    ASSERT_EQ(d.LocusCount, read[set].Members.size());
    EXPECT_TRUE(d.LocusLabels == read[set].Members);
    // Plain: the members' loci, found by name, cell by cell.
    uint32_t k = 0;
    // Members keep the whole set's order, so one pass matching labels in turn finds each member's
    // source locus.
    for (uint32_t l = 0; l < kL && k < d.LocusCount; ++l) {
      if (whole.LocusLabels[l] != d.LocusLabels[k]) continue;
      for (unsigned i = 0; i < kN; ++i) ASSERT_EQ(Cell(d, i, k), Cell(whole, i, l)) << l;
      ++k;
    }
    EXPECT_EQ(k, d.LocusCount);
    // Switching back to set 0 must restore the whole data set exactly, and the next loop pass
    // relies on that.
    ASSERT_TRUE(SelectLocusSet(d, read, at, set, 0, r));
    EXPECT_TRUE(SameDataSet(d, whole));
  }
}

TEST(ManyLoci, AmovaDistancesAndTableAgreeWithPlainSums) {
  const DataSet d = Big();
  for (AmovaMissing rule : {AmovaMissing::Pairwise, AmovaMissing::CompleteLoci}) {
    SCOPED_TRACE(rule == AmovaMissing::Pairwise ? "pairwise" : "complete loci");
    std::vector<bool> complete(kL, true);
    uint32_t complete_count = 0;
    for (uint32_t l = 0; l < kL; ++l) {
      // A locus is complete when no individual is missing there; the CompleteLoci rule uses
      // complete_count loci.
      for (unsigned i = 0; i < kN; ++i) complete[l] = complete[l] && Cell(d, i, l) != kMissing;
      complete_count += complete[l];
    }
    const AmovaDistanceResult result = AmovaDistanceMatrix(ViewOf(d), rule);
    ASSERT_TRUE(result.distances.has_value());
    EXPECT_EQ(result.loci_used, rule == AmovaMissing::Pairwise ? kL : complete_count);
    const AmovaDistances& dist = *result.distances;
    // Three populations of four; the sums of squares from the plain distances.
    AmovaDesign design;
    // Individuals 0-3, 4-7 and 8-11 form populations 0, 1 and 2.
    for (unsigned i = 0; i < kN; ++i) design.pop.push_back(i / 4);
    design.pops = 3;
    long double total = 0, within = 0;
    for (unsigned a = 1; a < kN; ++a)
      for (unsigned b = 0; b < a; ++b) {
        uint32_t both = 0, differ = 0;
        for (uint32_t l = 0; l < kL; ++l) {
          const uint8_t x = Cell(d, a, l), y = Cell(d, b, l);
          // A locus missing in either individual never counts; under CompleteLoci a locus missing
          // in anyone is dropped for every pair.
          if (x == kMissing || y == kMissing) continue;
          if (rule == AmovaMissing::CompleteLoci && !complete[l]) continue;
          ++both;
          differ += x != y;
        }
        // Pairwise scales the mismatch count up to all loci: 10 differences over 60000 shared loci
        // give 10 * 70000 / 60000, about 11.67.
        const double plain = rule == AmovaMissing::Pairwise
                                 ? static_cast<double>(differ) * kL / static_cast<double>(both)
                                 : static_cast<double>(differ);
        ASSERT_DOUBLE_EQ(dist.At(a, b), plain) << a << "," << b;
        total += plain;
        // The same block of four means the same population.
        if (a / 4 == b / 4) within += plain;
      }
    AmovaOptions options;
    // No permutations, because only the table is compared.
    options.permutations = 0;
    const AmovaResult amova = RunAmova(dist, design, options);
    // The total sum of squares is the sum over unordered pairs divided by 12, and the within sum
    // is the within-population sum divided by the population size 4.
    const AmovaTable expected = AmovaTableFromSsd(design, total / kN, 0, within / 4);
    ASSERT_EQ(amova.table.phi.size(), expected.phi.size());
    for (size_t k = 0; k < expected.ssd.size(); ++k)
      EXPECT_NEAR(static_cast<double>(amova.table.ssd[k]), static_cast<double>(expected.ssd[k]),
                  1e-9 * static_cast<double>(expected.ssd[k]));
    EXPECT_NEAR(static_cast<double>(amova.table.phi[0]), static_cast<double>(expected.phi[0]),
                1e-12);
  }
}

TEST(ManyLoci, NtsysAndGenePopExportsHoldEveryLocus) {
  const DataSet d = Big();
  RecordingReporter r;
  std::ostringstream nts;
  ASSERT_EQ(ExportNTSYSpc(nts, d, r), ExportEnd::Complete);
  std::vector<std::string> lines = SplitLines(nts.str());
  ASSERT_EQ(lines.size(), 4u + kL);
  // The second line carries the locus count 70000 and the individual count 12; the split lines
  // keep the CR of their CR LF ends.
  EXPECT_EQ(lines[1], "1 70000L 12L 1 -9\r");
  std::istringstream names(lines[2]);
  std::string name;
  uint32_t count = 0;
  while (names >> name) ASSERT_EQ(name, d.LocusLabels[count++]);
  EXPECT_EQ(count, kL);
  for (uint32_t l = 0; l < kL; ++l) {
    std::string row;
    for (unsigned i = 0; i < kN; ++i) {
      const uint8_t c = Cell(d, i, l);
      // Each cell takes three characters: 1 and 0 padded with two blanks, and -9 for missing with
      // one.
      row += c == kPresent ? "1  " : c == kAbsent ? "0  " : "-9 ";
    }
    ASSERT_EQ(lines[4 + l], row + "\r") << l;
  }

  std::ostringstream genepop;
  ASSERT_EQ(ExportGenePop(genepop, d, true, r), ExportEnd::Complete);
  lines = SplitLines(genepop.str());
  // GenePop puts one row per individual, with every locus on it.
  ASSERT_EQ(lines.size(), 3u + kN);
  std::string joined;
  // The expected second line: all locus labels joined by a comma and a blank.
  for (const auto& label : d.LocusLabels) joined += (joined.empty() ? "" : ", ") + label;
  EXPECT_TRUE(lines[1] == joined + "\r");
  for (unsigned i = 0; i < kN; ++i) {
    std::string row = d.IndivLabels[i] + ", ";
    for (uint32_t l = 0; l < kL; ++l) {
      const uint8_t c = Cell(d, i, l);
      // Presence, absence and missing become 0100, 0202 and 0000, each followed by a blank.
      row += c == kPresent ? "0100 " : c == kAbsent ? "0202 " : "0000 ";
    }
    ASSERT_EQ(lines[3 + i], row + "\r") << i;
  }
  EXPECT_TRUE(r.errors.empty());
}

}  // namespace
}  // namespace velk
