// The data matrix writer: the exact layout in every form, the data-error messages, and round
// trips through the reader.
#include "core/writer.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "core/reader.h"
#include "core_test_util.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::MakeDataSet;
using testing::RecordingReporter;
using testing::SameDataSet;
using testing::ScratchDir;
using testing::WriteFile;

// Ind1 to Ind3 at two loci: locus 1 reads 1 0 ?, locus 2 reads 0 1 1.
DataSet Example() { return MakeDataSet({"10", "01", "?1"}, {"Ind1", "Ind2", "Ind3"}); }

// Writes d in format f to a string and checks that the return value and the presence of reported
// errors both agree with expect_ok; the text is returned even when writing fails, so callers can
// check partial output.
std::string Write(const DataSet& d, const FileFormat& f, bool expect_ok = true) {
  std::ostringstream out;
  RecordingReporter r;
  EXPECT_EQ(WriteDataFile(out, d, f, r), expect_ok);
  EXPECT_EQ(r.errors.empty(), expect_ok);
  return out.str();
}

// In the default layout, individuals are in columns under a header of their names. Each delimited
// cell is followed by a space, lines end in CRLF, and the last line is the end symbol '*'. For
// example, locus 1 gives "1 0 ? ".
TEST(WriteDataFile, DefaultLayoutWithTrailingSpaces) {
  EXPECT_EQ(Write(Example(), {}), "Ind1 Ind2 Ind3 \r\n1 0 ? \r\n0 1 1 \r\n*\r\n");
}

// One named format together with the exact text expected when Example() is written in it.
struct LayoutCase {
  const char* name;
  FileFormat format;
  const char* expected;
};

// Sets only the five layout flags and leaves every symbol at its default; ambiguity_negative is
// false unless it is given.
FileFormat Format(bool indiv_in_columns, bool indiv_header, bool locus_header, bool delimited,
                  bool ambiguity_negative = false) {
  FileFormat f;
  f.IndivInColumns = indiv_in_columns;
  f.IndivHeader = indiv_header;
  f.LocusHeader = locus_header;
  f.DelimitedData = delimited;
  f.AmbiguityNegative = ambiguity_negative;
  return f;
}

TEST(WriteDataFile, EveryLayout) {
  // Only the symbols change here, so this case keeps the default layout and differs from the
  // default output only in the characters written.
  FileFormat symbols;
  symbols.PresenceSymbol = '+';
  symbols.AbsenceSymbol = '-';
  symbols.AmbiguitySymbol = 'n';
  symbols.EndOfDataSymbol = '#';
  // Undelimited rows have no space between cells and no trailing space. With ambiguity negative, a
  // delimited ambiguous cell is written as "-?", while an undelimited one stays "?". Without a
  // locus header, each locus line holds only its cells.
  const std::vector<LayoutCase> cases = {
      {"individuals in rows with names", Format(false, true, false, true),
       "Ind1 1 0 \r\nInd2 0 1 \r\nInd3 ? 1 \r\n*\r\n"},
      {"both headers, individuals in columns", Format(true, true, true, true),
       "Ind1 Ind2 Ind3 \r\nLocus1 1 0 ? \r\nLocus2 0 1 1 \r\n*\r\n"},
      {"both headers, individuals in rows", Format(false, true, true, true),
       "Locus1 Locus2 \r\nInd1 1 0 \r\nInd2 0 1 \r\nInd3 ? 1 \r\n*\r\n"},
      {"undelimited with row names", Format(false, true, false, false),
       "Ind1 10\r\nInd2 01\r\nInd3 ?1\r\n*\r\n"},
      {"undelimited without names", Format(true, false, false, false), "10?\r\n011\r\n*\r\n"},
      {"ambiguity negative, delimited", Format(true, true, false, true, true),
       "Ind1 Ind2 Ind3 \r\n1 0 -? \r\n0 1 1 \r\n*\r\n"},
      {"ambiguity negative has no effect undelimited", Format(true, false, false, false, true),
       "10?\r\n011\r\n*\r\n"},
      {"other symbols", symbols, "Ind1 Ind2 Ind3 \r\n+ - n \r\n- + + \r\n#\r\n"},
  };
  // The case name is streamed after the comparison so that a failure says which layout broke.
  for (const auto& c : cases) EXPECT_EQ(Write(Example(), c.format), c.expected) << c.name;
}

// An emptied individual list gives OTU1 to OTU3, and a locus list cut to one entry for two loci
// still names both loci, in either orientation.
TEST(WriteDataFile, DefaultNamesWhenALabelListIsMissing) {
  DataSet d = Example();
  d.IndivLabels.clear();
  d.LocusLabels.resize(1);
  EXPECT_EQ(Write(d, Format(true, true, true, true)),
            "OTU1 OTU2 OTU3 \r\nLocus1 1 0 ? \r\nLocus2 0 1 1 \r\n*\r\n");
  EXPECT_EQ(Write(d, Format(false, true, true, true)),
            "Locus1 Locus2 \r\nOTU1 1 0 \r\nOTU2 0 1 \r\nOTU3 ? 1 \r\n*\r\n");
}

// Even an empty data set writes the (empty) individual header line when that header is on; with no
// header, only the end line remains.
TEST(WriteDataFile, WithoutADataSetOnlyTheEmptyHeaderAndTheEndLine) {
  const DataSet none;
  EXPECT_EQ(Write(none, {}), "\r\n*\r\n");
  EXPECT_EQ(Write(none, Format(true, false, false, true)), "*\r\n");
}

TEST(WriteDataFile, AnInvalidCodeStopsWithTheMessageOfItsOrientation) {
  DataSet d = Example();
  // Code 5 is none of the cell values. Writing stops on reaching it, after the first cell of locus
  // 2, and everything before that point is already in the stream.
  d.SetCell(2, 2, 5);  // individual 2, locus 2
  std::ostringstream out;
  RecordingReporter r;
  EXPECT_FALSE(WriteDataFile(out, d, {}, r));
  EXPECT_EQ(r.errors,
            std::vector<std::string>{"Data Error. Could not complete saving of data file"});
  EXPECT_EQ(out.str(), "Ind1 Ind2 Ind3 \r\n1 0 ? \r\n0 ") << "what was written so far";

  // The same fault in the rows orientation gives a different message, which ends in "(2)".
  std::ostringstream out2;
  RecordingReporter r2;
  EXPECT_FALSE(WriteDataFile(out2, d, Format(false, true, false, true), r2));
  EXPECT_EQ(r2.errors,
            std::vector<std::string>{"Data Error. Could not complete saving of data file(2)"});
}

// Round trips: whatever the form, reading the file back with the same parameters gives the same
// data set.
TEST(WriteDataFile, RoundTripsThroughTheReaderInEveryForm) {
  // The seed is traced and repeated in every assertion message so that a failing round can be
  // rerun.
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir;
  for (int round = 0; round < 200; ++round) {
    // Both the individual count and the locus count are in the range 1 to 30, so every data set
    // has at least one cell.
    const size_t n = 1 + rng() % 30, loci = 1 + rng() % 30;
    std::vector<std::string> rows(n, std::string(loci, '0'));
    for (auto& row : rows)
      for (auto& c : row) c = "10?"[rng() % 3];
    std::vector<std::string> names, locus_names;
    for (size_t k = 0; k < n; ++k)
      names.push_back("I" + std::to_string(rng() % 1000) + "_" + std::to_string(k));
    for (size_t k = 0; k < loci; ++k) locus_names.push_back("L" + std::to_string(k));
    const DataSet d = MakeDataSet(rows, names, locus_names);

    // Each of the five flags is drawn independently, so all 32 layouts occur across the rounds.
    FileFormat f = Format(rng() % 2, rng() % 2, rng() % 2, rng() % 2, rng() % 2);
    // Half of the rounds also switch to the other symbol set, which the reader gets through the
    // same f.
    if (rng() % 2) {
      f.PresenceSymbol = '+';
      f.AbsenceSymbol = 'o';
      f.AmbiguitySymbol = 'n';
      f.EndOfDataSymbol = '#';
    }
    WriteFile("round.txt", Write(d, f));
    // back starts as a one-cell data set, so a match shows that the reader replaced its contents.
    DataSet back = MakeDataSet({"1"});
    RecordingReporter r;
    ASSERT_EQ(ReadDataFile("round.txt", f, back, r), ReadResult::Success)
        << "seed " << seed << " round " << round << ": " << ::testing::PrintToString(r.errors);
    DataSet expected = d;
    // A file without a header carries no names, so the reader assigns default labels; the expected
    // data set is given the same defaults.
    if (!f.IndivHeader) expected.MakeDefaultIndivLabels();
    if (!f.LocusHeader) expected.MakeDefaultLocusLabels();
    expected.TakeOriginalCopy();
    ASSERT_TRUE(SameDataSet(back, expected)) << "seed " << seed << " round " << round;
  }
}

}  // namespace
}  // namespace velk
