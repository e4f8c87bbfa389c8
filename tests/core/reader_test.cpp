// The input reader: layouts, names, symbols, remarks, end of data, every failure message with the
// state it leaves, bad input, and agreement with the plain reference reader.
#include "core/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core_test_util.h"
#include "reference_reader.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::MakeDataSet;
using testing::RecordingReporter;
using testing::SameDataSet;
using testing::ScratchDir;
using testing::WriteFile;

// Drives the data file reader through text written to a scratch file: layouts, headers,
// undelimited cells, name truncation, remarks, end of data, colliding symbols, failure messages,
// non-regular files, size limits, huge lines and junk. Read() is the common path, and Outcome
// carries its result and reported errors so a test can check both. Failure cases also check that a
// loaded data set survives untouched and that the reference reader gives the same result and
// headline. Random files compare both readers across formats and block sizes, and the LineReader
// tests check line splitting across read boundaries.
struct Outcome {
  ReadResult result;
  std::vector<std::string> errors;
};

// Always writes in.txt in the current scratch directory. block is the reader's read size, 1 MB by
// default; small values split lines and line ends across reads.
Outcome Read(const std::string& text, const FileFormat& f, DataSet& d, size_t block = 1 << 20) {
  WriteFile("in.txt", text);
  RecordingReporter r;
  const ReadResult result = ReadDataFile("in.txt", f, d, r, block);
  return {result, r.errors};
}

// Individuals in rows with their names starting each line and no locus header, so locus labels are
// generated.
FileFormat IndivInRows() {
  FileFormat f;
  f.IndivInColumns = false;
  f.IndivHeader = true;
  f.LocusHeader = false;
  return f;
}

// Cells are written together with no blanks between them; the two flags say which names are
// present.
FileFormat Undelimited(bool indiv_header, bool locus_header) {
  FileFormat f;
  f.DelimitedData = false;
  f.IndivHeader = indiv_header;
  f.LocusHeader = locus_header;
  return f;
}

// The expected matrix of most tests, locus-major: locus 1 is 1 0 ? and locus 2 is 0 1 1, with 9
// for the ambiguity symbol.
const std::vector<uint8_t> kExampleCells = {1, 0, 9, 0, 1, 1};

TEST(ReadDataFile, DefaultExampleGivesThreeIndividualsAndTwoLoci) {
  ScratchDir dir;
  DataSet d;
  // The default format: individuals in columns under a name header, no locus names, braces for
  // remarks and * to end the data.
  const Outcome o = Read("{band scores}\nInd1 Ind2 Ind3\n1 0 ?\n0 1 1 {second band}\n*\n", {}, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_TRUE(o.errors.empty());
  EXPECT_TRUE(d.DataLoaded);
  EXPECT_EQ(d.IndivCount, 3);
  EXPECT_EQ(d.LocusCount, 2);
  EXPECT_EQ(d.DataMatrix, kExampleCells);
  EXPECT_EQ(d.MatrixSize, 6);
  EXPECT_EQ(d.IndivLabels, (LabelList{"Ind1", "Ind2", "Ind3"}));
  // Missing locus names are generated as Locus1, Locus2 and so on.
  EXPECT_EQ(d.LocusLabels, (LabelList{"Locus1", "Locus2"}));
  EXPECT_EQ(d.OrigMatrix, kExampleCells);
  EXPECT_EQ(d.OrigIndivLabels, d.IndivLabels);
  EXPECT_EQ(d.OrigLocusLabels, d.LocusLabels);
  EXPECT_EQ(d.OrigIndivCount, 3);
  EXPECT_EQ(d.OrigLocusCount, 2);
  EXPECT_TRUE(d.Consistent());
}

TEST(ReadDataFile, IndividualsInRowsGiveTheSameMatrixAndLabels) {
  ScratchDir dir;
  DataSet d;
  // The empty line between Ind2 and Ind3 is skipped; every line ends in CR LF.
  const Outcome o = Read("Ind1 1 0\r\nInd2 0 1\r\n\r\nInd3 ? 1\r\n*\r\n", IndivInRows(), d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.IndivCount, 3);
  EXPECT_EQ(d.LocusCount, 2);
  EXPECT_EQ(d.DataMatrix, kExampleCells);
  EXPECT_EQ(d.IndivLabels, (LabelList{"Ind1", "Ind2", "Ind3"}));
  EXPECT_EQ(d.LocusLabels, (LabelList{"Locus1", "Locus2"}));
  EXPECT_EQ(d.OrigMatrix, kExampleCells) << "the copy is taken after the transposition";
}

TEST(ReadDataFile, BothHeadersInBothOrientations) {
  ScratchDir dir;
  FileFormat cols;
  cols.LocusHeader = true;
  DataSet a;
  ASSERT_EQ(Read("I1 I2 I3\nL1 1 0 ?\nL2 0 1 1\n", cols, a).result, ReadResult::Success);
  FileFormat rows = IndivInRows();
  rows.LocusHeader = true;
  DataSet b;
  ASSERT_EQ(Read("L1 L2\nI1 1 0\nI2 0 1\nI3 ? 1\n", rows, b).result, ReadResult::Success);
  for (const DataSet* d : {&a, &b}) {
    EXPECT_EQ(d->DataMatrix, kExampleCells);
    EXPECT_EQ(d->IndivLabels, (LabelList{"I1", "I2", "I3"}));
    EXPECT_EQ(d->LocusLabels, (LabelList{"L1", "L2"}));
  }
}

TEST(ReadDataFile, UndelimitedWithoutNames) {
  ScratchDir dir;
  DataSet d;
  // In the default orientation each undelimited line is one locus, and its length, 4, is the
  // individual count; the generated names are OTU1 to OTU4.
  const Outcome o = Read("10?1\n0011\n", Undelimited(false, false), d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.IndivCount, 4);
  EXPECT_EQ(d.LocusCount, 2);
  EXPECT_EQ(d.DataMatrix, (std::vector<uint8_t>{1, 0, 9, 1, 0, 0, 1, 1}));
  EXPECT_EQ(d.IndivLabels, (LabelList{"OTU1", "OTU2", "OTU3", "OTU4"}));
}

TEST(ReadDataFile, UndelimitedWithRowNamesAndAMinusBeforeAMissingCell) {
  ScratchDir dir;
  DataSet d;
  FileFormat f = Undelimited(true, false);
  f.IndivInColumns = false;
  // "-?" as the writer's ambiguity-negative form would leave it: "-" is no symbol.
  const Outcome o = Read("Ind1 10\nInd2 01\nInd3 ?1\n*\n", f, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.DataMatrix, kExampleCells);
  DataSet e;
  FileFormat g;
  // With delimited cells, the expected matrix shows -? read as a missing cell.
  ASSERT_EQ(Read("A B C\n1 0 -?\n0 1 1\n*\n", g, e).result, ReadResult::Success);
  EXPECT_EQ(e.DataMatrix, kExampleCells);
}

TEST(ReadDataFile, NamesAreCutTo20Characters) {
  ScratchDir dir;
  DataSet d;
  ASSERT_EQ(Read("abcdefghijklmnopqrstuvwxy B\n1 0\n", {}, d).result, ReadResult::Success);
  EXPECT_EQ(d.IndivLabels[0], "abcdefghijklmnopqrst");
  // Looking up the full 25-character name still finds individual 0, so lookups cut names to the
  // same length.
  EXPECT_EQ(d.FindIndiv("abcdefghijklmnopqrstuvwxy"), 0u);
}

TEST(ReadDataFile, EndOfDataLineIsNoRowAndARemarkDoesNotEndTheBlock) {
  ScratchDir dir;
  DataSet d;
  // "1 * 0" has the fitting token count but holds the symbol; the remark "{*}" does not count.
  const Outcome o = Read("A B C\n1 0 ? {*}\n0 1 1\n1 * 0\n1 1 1\ngarbage after the end\n", {}, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.LocusCount, 2);
  EXPECT_EQ(d.DataMatrix, kExampleCells);
}

TEST(ReadDataFile, EmptyLinesOfEveryKindAreSkippedAnywhere) {
  ScratchDir dir;
  DataSet d;
  const std::string text =
      "\n   \t \n{only a remark}\n \t{remark}  {another}\t\nA B C\n\n\t\n{x}\n1 0 ?\n"
      "  {between}\n\n0 1 1\n\n*\n";
  const Outcome o = Read(text, {}, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.DataMatrix, kExampleCells);
  EXPECT_EQ(d.IndivLabels, (LabelList{"A", "B", "C"}));
}

TEST(ReadDataFile, RemarksAreRemovedAndAnUnclosedOneTakesTheRestOfItsLineOnly) {
  ScratchDir dir;
  DataSet d;
  const Outcome o = Read("A {x y} B C\n1 0{ 1 1 }  ?\n0 1 1 {unclosed 1 1\n*\n", {}, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.IndivLabels, (LabelList{"A", "B", "C"}));
  EXPECT_EQ(d.DataMatrix, kExampleCells);
}

TEST(ReadDataFile, NoEndOfDataLineRunsToTheEndOfTheFile) {
  ScratchDir dir;
  DataSet d;
  // There is no line end after the last row either.
  ASSERT_EQ(Read("A B C\n1 0 ?\n0 1 1", {}, d).result, ReadResult::Success);
  EXPECT_EQ(d.DataMatrix, kExampleCells);
}

TEST(ReadDataFile, CollidingSymbols) {
  ScratchDir dir;
  struct Case {
    char presence, absence, ambiguity;
    const char* line;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {'1', '1', '?', "1 1 ?", {0, 0, 9}},  // presence = absence: absence wins
      {'1', '0', '1', "1 0 1", {9, 0, 9}},  // presence = ambiguity: ambiguity wins
      {'1', '?', '?', "1 ? ?", {1, 0, 0}},  // absence = ambiguity: absence wins
      {'x', 'x', 'x', "x x x", {0, 0, 0}},  // all three the same: absence
  };
  for (const auto& c : cases) {
    FileFormat f;
    f.PresenceSymbol = c.presence;
    f.AbsenceSymbol = c.absence;
    f.AmbiguitySymbol = c.ambiguity;
    DataSet d;
    const Outcome o = Read(std::string("A B C\n") + c.line + "\n", f, d);
    ASSERT_EQ(o.result, ReadResult::Success) << c.line << ::testing::PrintToString(o.errors);
    EXPECT_EQ(d.DataMatrix, c.expected) << c.line;
  }
  // A character of a symbol that lost to another is no longer a cell of its own kind.
  FileFormat f;
  // Only the absence symbol changes, to 1. With presence also 1, absence wins, and 0 then matches
  // no symbol.
  f.AbsenceSymbol = '1';
  DataSet d;
  EXPECT_EQ(Read("A B C\n1 0 ?\n", f, d).errors,
            std::vector<std::string>{"Error interpreting data block(!)\r\nLine 2, column 3: \"0\" "
                                     "is not the presence, absence or ambiguity symbol."});
}

TEST(ReadDataFile, OtherSymbolsAndRemarkCharacters) {
  ScratchDir dir;
  FileFormat f;
  f.PresenceSymbol = '+';
  f.AbsenceSymbol = '-';
  f.AmbiguitySymbol = 'n';
  f.OpenRemarkSymbol = '[';
  f.CloseRemarkSymbol = ']';
  f.EndOfDataSymbol = '#';
  DataSet d;
  // The remark at the start of the header may hold *, # is the new end character, and [1 0] after
  // the first row is dropped.
  const Outcome o = Read("[*] A B C\n+ - n [1 0]\n- + +\n#\n", f, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.DataMatrix, kExampleCells);
}

struct FailureCase {
  const char* name;
  std::string text;
  FileFormat format;
  std::string message;
  ReadResult result;
};

// The arguments follow the order of the four FileFormat fields they set.
FileFormat With(bool indiv_in_columns, bool indiv_header, bool locus_header, bool delimited) {
  FileFormat f;
  f.IndivInColumns = indiv_in_columns;
  f.IndivHeader = indiv_header;
  f.LocusHeader = locus_header;
  f.DelimitedData = delimited;
  return f;
}

// The headline of a message: the failure's own text, before where it happened.
std::string Headline(const std::string& message) { return message.substr(0, message.find('\r')); }

std::vector<std::string> Headlines(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(Headline(m));
  return out;
}

// Every failure keeps the data set that was there, whichever pass it happens in, and its message
// says which line and column, and which file parameter is the likely cause where the layout is.
TEST(ReadDataFile, EveryFailureGivesItsMessageAndKeepsTheDataSet) {
  // Every case below refuses without changing the data set.
  const ReadResult kKept = ReadResult::FailedUnchanged;
  const std::string kLayout =
      "\r\nAlready the first data line does not fit: check \"Individuals in ...\" (rows or "
      "columns) and \"Header presence for ...\".";
  const std::string kBlanks =
      "\r\nThe cells seem to be separated by blanks: tick \"Delimited data\".";
  // In the corner entry case the header's four names ask for a name plus four cells per line, and
  // L1 1 0 ? gives four entries. In the header only case the * line ends the block before any row,
  // so there are no loci.
  const std::vector<FailureCase> cases = {
      {"corner entry", "corner A B C\nL1 1 0 ?\n*\n", With(true, true, true, true),
       "Cannot interpret data block(1a)\r\nLine 2, column 9: the line ends after 4 entries "
       "where 5 are expected.\r\nThe lines seem to hold one entry too few: the header line may "
       "have a name above the row names (remove it), or the lines begin with no name (untick "
       "\"loci\" under \"Header presence for ...\").",
       kKept},
      {"short delimited line", "A B C\n1 0 ?\n1 0\n*\n", With(true, true, false, true),
       "Cannot interpret data block(2a)\r\nLine 3, column 4: the line ends after 2 entries "
       "where 3 are expected.",
       kKept},
      {"names where none are set", "A B C\n\nL1 1 0 ?\n*\n", With(true, true, false, true),
       "Cannot interpret data block(2a)\r\nLine 3, column 8: 4 entries where 3 are expected."
       "\r\nThe lines seem to begin with a name: tick \"loci\" under \"Header presence for "
       "...\".",
       kKept},
      {"undelimited cells, delimited set", "A B C\n10?\n", With(true, true, false, true),
       "Cannot interpret data block(2a)\r\nLine 2, column 4: the line ends after 1 entry where "
       "3 are expected.\r\nThe cells seem to be written together: untick \"Delimited data\".",
       kKept},
      {"undelimited row of 3 tokens", "A B C\nL1 10?\nL2 10 ?\n", With(true, true, true, false),
       "Cannot interpret data block(1)\r\nLine 3, column 7: 3 entries where 2 are expected "
       "(the name, then the cells written together).",
       kKept},
      {"undelimited row of wrong length", "A B C\nL1 10?1\n", With(true, true, true, false),
       "Cannot interpret data block(1)\r\nLine 2, column 7: the cells run to 4 characters "
       "where 3 are expected." +
           kLayout,
       kKept},
      {"undelimited row without names", "A B C\n10?\n10\n", With(true, true, false, false),
       "Cannot interpret data block(2)\r\nLine 3, column 3: the cells run to 2 characters "
       "where 3 are expected.",
       kKept},
      {"first undelimited line with names", "L1 1 0 ?\n", With(true, false, true, false),
       "Cannot interpret data block(3)\r\nLine 1, column 6: 4 entries where 2 are expected "
       "(the name, then the cells written together)." +
           kBlanks,
       kKept},
      {"first undelimited line without names", "1 0 ?\n", With(true, false, false, false),
       "Cannot interpret data block(4)\r\nLine 1, column 3: 3 entries where 1 is expected (the "
       "cells written together)." +
           kBlanks,
       kKept},
      {"two-character cell", "A B\n10 1\n", With(true, true, false, true),
       "Error interpreting data block(!)\r\nLine 2, column 4: a cell more than the 2 expected."
       "\r\nAn entry seems to hold more than one cell: with \"Delimited data\" ticked every cell "
       "stands alone.",
       kKept},
      {"cell that is no symbol", "A B\nx 1\n", With(true, true, false, true),
       "Error interpreting data block(!)\r\nLine 2, column 1: \"x\" is not the presence, "
       "absence or ambiguity symbol.\r\nThe lines seem to begin with a name: tick \"loci\" under "
       "\"Header presence for ...\", or choose \"rows\" under \"Individuals in ...\".",
       kKept},
      {"no symbol behind a remark", "A B C\n{x} 1 x 0\n", With(true, true, false, true),
       "Error interpreting data block(!)\r\nLine 2, column 7: \"x\" is not the presence, "
       "absence or ambiguity symbol.",
       kKept},
      {"undelimited cell that is no symbol", "A B C\n1x0\n", With(true, true, false, false),
       "Error interpreting data block(!)\r\nLine 2, column 2: \"x\" is not the presence, "
       "absence or ambiguity symbol.",
       kKept},
      {"empty file", "", {}, "The input file holds no data.", kKept},
      {"only remarks", "{a}\n  {b} \n\n{c", {}, "The input file holds no data.", kKept},
      {"header only", "A B C\n*\n1 0 ?\n", {}, "The data block holds no loci.", kKept},
      {"header only, individuals in rows", "L1 L2\n", With(false, true, true, true),
       "The data block holds no individuals.", kKept},
      {"row names only", "L1\nL2\n", With(true, false, true, true),
       "The data block holds no individuals.", kKept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // Each case starts from a loaded 2 by 2 set, so any change made by a failing read would show.
    DataSet d = MakeDataSet({"10", "01"}, {"P", "Q"});
    const DataSet before = d;
    const Outcome o = Read(c.text, c.format, d);
    EXPECT_EQ(o.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(o.result, c.result);
    EXPECT_TRUE(SameDataSet(d, before)) << "the previous data set stays as it was";
    // The plain reader agrees on every case.
    DataSet ref = before;
    RecordingReporter rr;
    // The reference reader reports only headlines, so the messages are compared through Headlines.
    EXPECT_EQ(reference::ReadDataFile("in.txt", c.format, ref, rr), c.result);
    EXPECT_EQ(rr.errors, Headlines(o.errors));
  }
}

TEST(ReadDataFile, AFileThatCannotBeOpenedOrReadIsAnInputFileError) {
  ScratchDir dir;
  DataSet d = MakeDataSet({"10"});
  const DataSet before = d;
  RecordingReporter r;
  EXPECT_EQ(ReadDataFile("missing.txt", {}, d, r), ReadResult::FailedUnchanged);
  // A directory cannot be read as a file either.
  std::filesystem::create_directory("folder.txt");
  EXPECT_EQ(ReadDataFile("folder.txt", {}, d, r), ReadResult::FailedUnchanged);
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Input file error", "Input file error"}));
  EXPECT_TRUE(SameDataSet(d, before));
}

TEST(ReadDataFile, EveryKindOfLineEndReadsTheSame) {
  ScratchDir dir;
  const std::string lf = "{remark}\nA B C\n1 0 ?\n\n0 1 1 {x}\n*\n1 1 1\n";
  // "\n\r" reads as a line feed followed by a lone CR, which makes an extra empty line; it is
  // skipped like any other empty line.
  for (const char* eol : {"\n", "\r\n", "\r", "\n\r"}) {
    std::string text;
    for (char c : lf) c == '\n' ? text += eol : text += c;
    // Block sizes 1 to 3 split every CR LF pair, and many lines, across reads.
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 20}) {
      DataSet d;
      const Outcome o = Read(text, {}, d, block);
      ASSERT_EQ(o.result, ReadResult::Success)
          << ::testing::PrintToString(eol) << " block " << block << " "
          << ::testing::PrintToString(o.errors);
      EXPECT_EQ(d.DataMatrix, kExampleCells);
      EXPECT_EQ(d.IndivLabels, (LabelList{"A", "B", "C"}));
    }
  }
}

TEST(ReadDataFile, WhatIsNotARegularFileIsRefusedWithoutReading) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo("pipe.txt", 0600), 0);
  std::filesystem::create_directory("folder.txt");
  // /dev/null is refused as well, with the same message as the others.
  for (const char* path : {"/dev/zero", "pipe.txt", "folder.txt", "/dev/null"}) {
    DataSet d = MakeDataSet({"10"});
    const DataSet before = d;
    RecordingReporter r;
    // A pipe without a writer would block an ordinary open; /dev/zero would never end.
    EXPECT_EQ(ReadDataFile(path, {}, d, r), ReadResult::FailedUnchanged) << path;
    EXPECT_EQ(r.errors, std::vector<std::string>{"Input file error"}) << path;
    EXPECT_TRUE(SameDataSet(d, before)) << path;
  }
}

TEST(ReadDataFile, RowNamesPrecededByBlanks) {
  ScratchDir dir;
  FileFormat f;
  f.LocusHeader = true;
  DataSet d;
  // Leading blanks and tabs do not form an empty row name.
  Outcome o = Read("A B C\n   L1 1 0 ?\n\t \tL2 0 1 1\n*\n", f, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.LocusLabels, (LabelList{"L1", "L2"}));
  EXPECT_EQ(d.DataMatrix, kExampleCells);
  f.DelimitedData = false;
  // The same in undelimited form, where the cells follow the name.
  o = Read("A B C\n  L1 10?\n\tL2 011\n*\n", f, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.LocusLabels, (LabelList{"L1", "L2"}));
  EXPECT_EQ(d.DataMatrix, kExampleCells);
}

TEST(ReadDataFile, LimitsOf65535IndividualsAnd16777216Loci) {
  ScratchDir dir;
  std::string header;
  // 65536 names, one above the individual limit.
  for (int k = 0; k < 65536; ++k) header += "a ";
  DataSet d = MakeDataSet({"1"});
  const DataSet before = d;
  Outcome o = Read(header + "\n", {}, d);
  EXPECT_EQ(o.errors,
            std::vector<std::string>{"The data block holds more than 65535 individuals."});
  EXPECT_TRUE(SameDataSet(d, before));

  // Exactly 65535 columns load.
  std::string names, cells;
  // Cells alternate starting with 0, so cell 1 is present and the last, index 65534, is absent.
  for (int k = 0; k < 65535; ++k) names += "a ", cells += k % 2 ? "1 " : "0 ";
  o = Read(names + "\n" + cells + "\n", {}, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.IndivCount, 65535);
  EXPECT_EQ(d.LocusCount, 1);
  EXPECT_EQ(d.DataMatrix.back(), kAbsent);
  EXPECT_EQ(d.DataMatrix[1], kPresent);
  d = before;

  // 65535 rows of loci load, and so does one more: loci are not held to 16 bits.
  std::string rows = "A\n";
  // The header A gives one individual, so each following line is one locus.
  for (int k = 0; k < 65535; ++k) rows += "1\n";
  o = Read(rows, {}, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.LocusCount, 65535);
  EXPECT_EQ(d.LocusLabels.back(), "Locus65535");
  o = Read(rows + "0\n", {}, d);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.LocusCount, 65536u);
  EXPECT_EQ(d.LocusLabels.back(), "Locus65536");
  EXPECT_EQ(d.DataMatrix.back(), kAbsent);
  EXPECT_EQ(d.MatrixSize, 65536);
  const DataSet loaded = d;

  // Loci in columns: one line of 16777217 cells is refused before anything is allocated.
  FileFormat loci_in_columns = Undelimited(true, false);
  loci_in_columns.IndivInColumns = false;
  // Undelimited with individuals in rows, so the cells after the name A are loci: kMaxLoci + 1 of
  // them.
  o = Read("A " + std::string(size_t{kMaxLoci} + 1, '1') + "\n", loci_in_columns, d);
  EXPECT_EQ(o.errors, std::vector<std::string>{"The data block holds more than 16777216 loci."});
  EXPECT_TRUE(SameDataSet(d, loaded));
}

TEST(ReadDataFile, ALineOfTenMegabytes) {
  ScratchDir dir;
  const std::string huge(10 << 20, '1');
  DataSet d;
  // One name of 10 MB: cut to 20 characters, and then no data rows.
  Outcome o = Read(huge + "\n*\n", {}, d, 4096);
  EXPECT_EQ(o.errors, std::vector<std::string>{"The data block holds no loci."});
  // A header of 10 MB of names.
  std::string names;
  names.reserve(10 << 20);
  while (names.size() < (10u << 20)) names += "n ";
  o = Read(names + "\n", {}, d, 4096);
  EXPECT_EQ(o.errors,
            std::vector<std::string>{"The data block holds more than 65535 individuals."});
  // An undelimited data line of 10 M cells.
  o = Read(huge + "\n", Undelimited(false, false), d, 4096);
  EXPECT_EQ(o.errors,
            std::vector<std::string>{"The data block holds more than 65535 individuals."});
  // A 10 MB remark around a small data block.
  o = Read("{" + huge + "}A B\n1 0 {" + huge + "\n", {}, d, 4096);
  ASSERT_EQ(o.result, ReadResult::Success) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(d.DataMatrix, (std::vector<uint8_t>{1, 0}));
}

TEST(ReadDataFile, BinaryJunkNeverCrashesAndLeavesAConsistentDataSet) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir;
  for (int round = 0; round < 40; ++round) {
    std::string junk(1 + rng() % 20000, '\0');
    // A quarter of the bytes come from the characters the reader reacts to; the rest can be any
    // byte.
    for (auto& c : junk) c = static_cast<char>(rng() % 4 == 0 ? "10? \n*{}"[rng() % 8] : rng());
    const FileFormat f = With(rng() % 2, rng() % 2, rng() % 2, rng() % 2);
    DataSet d = MakeDataSet({"10", "01"});
    const Outcome o = Read(junk, f, d, 1 + rng() % 5000);
    ASSERT_TRUE(d.Consistent()) << "seed " << seed << " round " << round;
    // A read succeeds exactly when no error is reported.
    ASSERT_EQ(o.result == ReadResult::Success, o.errors.empty()) << "seed " << seed;
  }
}

// ---- agreement with the plain reader on random files

struct RandomFile {
  FileFormat format;
  std::string text;
};

std::string RandomName(std::mt19937& rng) {
  static const std::string chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ_0123456789.-";
  // Lengths run from 1 to 24, so some names exceed 20 characters and are cut.
  std::string s(1 + rng() % 24, 'a');
  for (auto& c : s) c = chars[rng() % chars.size()];
  return s;
}

RandomFile MakeRandomFile(std::mt19937& rng) {
  RandomFile rf;
  FileFormat& f = rf.format;
  // Two files in three are delimited.
  f = With(rng() % 2, rng() % 2, rng() % 2, rng() % 3 != 0);
  if (rng() % 3 == 0) {
    // Other symbols, now and then colliding with each other or with the remark characters.
    static const std::string pool = "10?+-xn*#.{}()";
    // Collisions between symbols, including with the remark characters, test the precedence both
    // readers must share.
    f.PresenceSymbol = pool[rng() % pool.size()];
    f.AbsenceSymbol = pool[rng() % pool.size()];
    f.AmbiguitySymbol = pool[rng() % pool.size()];
    f.EndOfDataSymbol = pool[rng() % pool.size()];
    f.OpenRemarkSymbol = pool[rng() % pool.size()];
    f.CloseRemarkSymbol = pool[rng() % pool.size()];
  }
  // From 0 to 6 columns and rows, so empty headers and empty blocks occur.
  const size_t C = rng() % 7, R = rng() % 7;
  const char symbols[3] = {f.PresenceSymbol, f.AbsenceSymbol, f.AmbiguitySymbol};
  const std::string eol = std::array<const char*, 3>{"\r\n", "\n", "\r"}[rng() % 3];
  // Which lines carry names follows from the orientation: with individuals in columns the header
  // holds individual names and each row starts with a locus name.
  const bool col_names = f.IndivInColumns ? f.IndivHeader : f.LocusHeader;
  const bool row_names = f.IndivInColumns ? f.LocusHeader : f.IndivHeader;
  // One or two blanks, or tabs one time in four.
  auto gap = [&] { return std::string(1 + rng() % 2, rng() % 4 ? ' ' : '\t'); };
  auto noise = [&](std::string& line) {
    // Four of the twelve outcomes change the line: a closed remark, an unclosed one holding cells,
    // a leading remark, or trailing blanks.
    switch (rng() % 12) {
      case 0:
        line += gap() + f.OpenRemarkSymbol + "remark" + f.CloseRemarkSymbol;
        break;
      case 1:
        line += gap() + f.OpenRemarkSymbol + "unclosed 1 0";
        break;
      case 2:
        line = f.OpenRemarkSymbol + std::string("x") + f.CloseRemarkSymbol + line;
        break;
      case 3:
        line += gap();
        break;
      default:
        break;
    }
  };
  std::vector<std::string> lines;
  auto filler = [&] {
    // Three of eight calls add an empty, blank or remark-only line.
    switch (rng() % 8) {
      case 0:
        lines.push_back("");
        break;
      case 1:
        lines.push_back(" \t ");
        break;
      case 2:
        lines.push_back(std::string(1, f.OpenRemarkSymbol) + "note" + f.CloseRemarkSymbol);
        break;
      default:
        break;
    }
  };
  filler();
  if (col_names) {
    // One header in ten gets an extra corner entry.
    std::string h = rng() % 10 == 0 ? "corner " : "";
    for (size_t c = 0; c < C; ++c) h += (c ? gap() : "") + RandomName(rng);
    noise(h);
    lines.push_back(h);
  }
  for (size_t r = 0; r < R; ++r) {
    filler();
    std::string line = row_names ? RandomName(rng) + gap() : "";
    size_t cells = C;
    // -1 converts to size_t and wraps, so cells becomes C - 1, or SIZE_MAX when C is 0; the c <
    // 100 bound below caps that case at 100 cells.
    if (rng() % 15 == 0) cells += rng() % 2 ? 1 : -1;  // a wrong length now and then
    for (size_t c = 0; c < cells && c < 100; ++c) {
      std::string cell(1, symbols[rng() % 3]);
      // Rare cell faults: a non-symbol, two symbols joined, or a leading minus in delimited data.
      if (rng() % 40 == 0) cell = "x";
      if (rng() % 40 == 0) cell += symbols[rng() % 3];
      if (rng() % 40 == 0 && f.DelimitedData) cell = "-" + cell;
      line += (f.DelimitedData && c ? gap() : "") + cell;
    }
    noise(line);
    lines.push_back(line);
  }
  if (rng() % 3) {
    // One end line in four starts with cells, as in 1 0 *, which still ends the block.
    lines.push_back(rng() % 4 ? std::string(1, f.EndOfDataSymbol)
                              : "1 0 " + std::string(1, f.EndOfDataSymbol));
    if (rng() % 2) lines.push_back("[Groups]");
    if (rng() % 2) lines.push_back("junk after the end");
  }
  for (size_t k = 0; k < lines.size(); ++k) {
    rf.text += lines[k];
    // The last line gets its line end only half the time.
    if (k + 1 < lines.size() || rng() % 2) rf.text += eol;
  }
  return rf;
}

TEST(ReadDataFile, AgreesWithThePlainReaderOnRandomFiles) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir;
  int successes = 0;
  for (int round = 0; round < 1000; ++round) {
    const RandomFile rf = MakeRandomFile(rng);
    WriteFile("in.txt", rf.text);
    // Half the rounds start from a loaded set, so a failed read must keep it in both readers
    // alike.
    const bool preloaded = rng() % 2;
    DataSet fast = preloaded ? MakeDataSet({"10?", "011"}, {"P", "Q"}) : DataSet();
    DataSet plain = fast;
    RecordingReporter rf_fast, rf_plain;
    // Two rounds in three use blocks of 1 to 16 bytes.
    const size_t block = rng() % 3 ? 1 + rng() % 16 : size_t{1} << 20;
    const ReadResult a = ReadDataFile("in.txt", rf.format, fast, rf_fast, block);
    const ReadResult b = reference::ReadDataFile("in.txt", rf.format, plain, rf_plain);
    ASSERT_EQ(a, b) << "seed " << seed << " round " << round << "\n" << rf.text;
    ASSERT_EQ(Headlines(rf_fast.errors), rf_plain.errors)
        << "seed " << seed << " round " << round << "\n"
        << rf.text;
    ASSERT_TRUE(SameDataSet(fast, plain)) << "seed " << seed << " round " << round << "\n"
                                          << rf.text;
    ASSERT_TRUE(fast.Consistent()) << "seed " << seed << " round " << round;
    successes += a == ReadResult::Success;
  }
  // The generator must reach the successful reads too, not only the failures.
  EXPECT_GT(successes, 100) << "seed " << seed;
}

// ---- the line reader

TEST(LineReader, SplitsAtEveryKindOfLineEndAtEveryBlockSize) {
  const unsigned seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir;
  for (int round = 0; round < 300; ++round) {
    std::string text(rng() % 200, 'a');
    // The literal has eight characters, the last a NUL byte, so lines may hold NUL bytes that must
    // come back as content.
    for (auto& c : text) c = "ab\n\r\n\r \0"[rng() % 8];
    WriteFile("lines.txt", text);
    // Lines end at LF, CR LF or a lone CR.
    std::vector<std::string> expected;
    std::string s;
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] != '\r' && text[k] != '\n') {
        s += text[k];
        continue;
      }
      // CR LF is one line end. LF CR counts as two, and the second ends an empty line.
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
      expected.push_back(s);
      s.clear();
    }
    // Text after the last line end is a line; an empty tail is not.
    if (!s.empty()) expected.push_back(s);
    LineReader reader(1 + rng() % 9);
    ASSERT_TRUE(reader.Open("lines.txt"));
    // A second pass after Rewind must give the same lines.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::string> got;
      std::string_view line;
      while (reader.Next(line)) got.emplace_back(line);
      ASSERT_FALSE(reader.failed());
      ASSERT_EQ(got, expected) << "seed " << seed << " round " << round;
      ASSERT_TRUE(reader.Rewind());
    }
  }
}

TEST(LineReader, AtEndAfterTheLastLine) {
  ScratchDir dir;
  for (const std::string& text :
       {std::string("x\ny"), std::string("x\ny\n"), std::string("x\ny\r\n"), std::string("x\ry\r"),
        std::string("x\r\ny\r")}) {
    // Each text ends its last line differently or not at all. AtEnd must be true right after y in
    // every case, before Next returns false.
    WriteFile("f.txt", text);
    LineReader reader(2);
    ASSERT_TRUE(reader.Open("f.txt"));
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "x");
    EXPECT_FALSE(reader.AtEnd());
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "y");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Next(line));
  }
  // A default-constructed reader fails to open a missing file.
  LineReader reader;
  EXPECT_FALSE(reader.Open("no such file"));
}

}  // namespace
}  // namespace velk
