// Matrix, frequency and missing-data statistics: the computations, their text sections, and the
// four "&DataMatrix" commands run end to end through ScriptedUi.
#include "stats/statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/outfiles.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::RunMenu;
using testing::ReadFile;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

// Menu paths with their '&' accelerator markers, given as written to RunMenu and FindCommand; the
// two frequency commands sit one level deeper, under "&Frequency Statistics".
const std::vector<std::string> kMatrixStatistics = {"&DataMatrix", "Matrix &Statistics"};
const std::vector<std::string> kFreqIndiv = {"&DataMatrix", "&Frequency Statistics",
                                             "Frequencies per &Individuals"};
const std::vector<std::string> kFreqLoci = {"&DataMatrix", "&Frequency Statistics",
                                            "Frequency per &Loci"};
const std::vector<std::string> kMissingCmd = {"&DataMatrix", "&Missing Data Statistics"};

// Three individuals, four loci, two missing cells.
const std::vector<std::string> kRows = {"10?1", "1100", "0?01"};

// Expected section for kRows: each label is padded so every value starts in column 15, and 2
// missing cells of 12 give 16.67%, printed after one space.
const char* const kMatrixSection =
    "Data Matrix Statistics\r\n\r\n"
    "Individuals:  3\r\n"
    "Loci:         4\r\n"
    "Matrix size:  12\r\n"
    "Missing data: 16.67%\r\n"
    "\r\n";

// Expected missing-data section for kRows: OTU1 "10?1" has 1 of 4 loci missing (25.00), and Locus2
// has 1 of 3 individuals missing (33.33); percents are padded to five characters, so zero prints
// as " 0.00".
const char* const kMissingSection =
    "Missing data in individuals\r\n\r\n"
    "OTU1 25.00 %\r\n"
    "OTU2  0.00 %\r\n"
    "OTU3 25.00 %\r\n"
    "\r\n"
    "Missing data in loci\r\n\r\n"
    "Locus1  0.00 %\r\n"
    "Locus2 33.33 %\r\n"
    "Locus3 33.33 %\r\n"
    "Locus4  0.00 %\r\n"
    "\r\n";

// Per-locus presences divided by the 3 individuals; a missing cell still counts in the divisor.
// For example, Locus2 has one presence, one absence and one missing cell, giving 1/3.
const char* const kLociPerIndividual =
    "Frequencies (band presences) in loci:\r\n\r\n"
    "Locus1 0.666666667\r\n"
    "Locus2 0.333333333\r\n"
    "Locus3 0.000000000\r\n"
    "Locus4 0.666666667\r\n"
    "\r\n";

// The same presences divided by the 5 presences in the whole matrix: Locus1 has 2 presences,
// giving 2/5 = 0.4.
const char* const kLociRelative =
    "Frequencies (band presences) in loci:\r\n\r\n"
    "Locus1 0.400000000\r\n"
    "Locus2 0.200000000\r\n"
    "Locus3 0.000000000\r\n"
    "Locus4 0.400000000\r\n"
    "\r\n";

// Presences per individual divided by the 4 loci: OTU3 "0?01" has one presence, giving 1/4 = 0.25.
const char* const kIndivSection =
    "Frequencies (band presences) in individuals:\r\n\r\n"
    "OTU1 0.500000000\r\n"
    "OTU2 0.500000000\r\n"
    "OTU3 0.250000000\r\n"
    "\r\n";

// Text of the "Shannon Frequencies" question, compared byte for byte with the box the command
// shows.
const char* const kFreqQuestion =
    "Should frequencies be calulated per locus?\r\n"
    "Frq(locus) = presences(locus)/#individuals\r\n"
    "\r\n"
    "The alternative (Clicking No) is default for Shannon's index and its variance and is: \r\n"
    "Frq(locus) = presences(locus)/presences(datamatrix)";

// Resolved against the current directory, which is where the commands write their default
// "analysis.txt".
bool Exists(const std::string& name) { return std::filesystem::exists(name); }

// A refused command: its last box is the error, and it said and wrote nothing.
void ExpectRefused(const ScriptedUi& ui, const std::string& text) {
  // Asserted first so that back() below is never called on an empty list.
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().caption, "Error");
  EXPECT_EQ(ui.messages().back().text, text);
  // A refusal posts no status line and leaves the default analysis file uncreated.
  EXPECT_TRUE(ui.statuses().empty());
  EXPECT_FALSE(Exists("analysis.txt"));
}

// A data set with n individuals and L loci, all cells absent, default labels.
void SetEmptyShape(Program& p, uint16_t n, uint16_t L) {
  // With n = 0 the row list is empty, so no row gives the locus count; the counts are therefore
  // set explicitly afterwards.
  SetData(p, std::vector<std::string>(n, std::string(L, '0')));
  p.data.IndivCount = n;
  p.data.LocusCount = L;
  // Labels are rebuilt to match the forced shape, so each label list has exactly n and L entries.
  p.data.MakeDefaultIndivLabels();
  p.data.MakeDefaultLocusLabels();
}

// ---- Computations and text layouts -------------------------------------------------------

TEST(MatrixStatistics, CountsAndPercentLayouts) {
  // One matrix with its expected missing and present cell counts and the exact percent text.
  struct Case {
    std::vector<std::string> rows;
    uint64_t missing;
    uint64_t present;
    std::string percent;
  };
  // 1/9 gives 11.11, 1/8 gives 12.50 and 1/16 gives 6.25; the last case pads to " 6.25" just as 0
  // pads to " 0.00".
  const std::vector<Case> cases = {
      {{"1010", "0110"}, 0, 4, " 0.00"},     // padded to 5 characters
      {{"??", "??", "??"}, 6, 0, "100.00"},  // six characters, no leading space
      {{"1?0", "110", "011"}, 1, 5, "11.11"},
      {{"1?01", "1100"}, 1, 4, "12.50"},
      {kRows, 2, 5, "16.67"},
      {{"?0", "11", "00", "01", "10", "11", "00", "01"}, 1, 7, " 6.25"},
  };
  for (const auto& c : cases) {
    Program p;
    SetData(p, c.rows);
    // Every field is derived from the view alone; entries must equal individuals times loci, and
    // missing plus present never exceeds entries.
    const MatrixStatistics s = ComputeMatrixStatistics(ViewOf(p.data));
    EXPECT_EQ(s.individuals, c.rows.size());
    EXPECT_EQ(s.loci, c.rows[0].size());
    EXPECT_EQ(s.entries, c.rows.size() * c.rows[0].size());
    EXPECT_EQ(s.missing, c.missing);
    EXPECT_EQ(s.present, c.present);
    // Streaming the first row identifies the failing case in the test output.
    EXPECT_EQ(MissingPercentText(s), c.percent) << c.rows[0];
  }
}

TEST(MatrixStatistics, EntriesBeyond32BitsSigned) {
  // 65535 * 65535 = 4294836225 is above the signed 32-bit maximum of 2147483647, so any signed
  // 32-bit step in the size formatting would show a wrong or negative value.
  MatrixStatistics s{65535, 65535, 65535ull * 65535ull, 0, 0};
  std::ostringstream out;
  WriteMatrixStatistics(out, s);
  EXPECT_NE(out.str().find("Matrix size:  4294836225\r\n"), std::string::npos);
  EXPECT_NE(MatrixStatisticsQuestion(s).find("Data matrix dimensions: 4294836225 entries"),
            std::string::npos);
}

// The question box and the file section give the same numbers in two layouts: the question uses
// single spaces and ends with "Write to analysis file?", while the section pads its labels.
TEST(MatrixStatistics, QuestionAndSectionText) {
  Program p;
  SetData(p, kRows);
  const MatrixStatistics s = ComputeMatrixStatistics(ViewOf(p.data));
  EXPECT_EQ(MatrixStatisticsQuestion(s),
            "Individuals: 3\r\nLoci: 4\r\nData matrix dimensions: 12 entries\r\n"
            "Missing data: 16.67%\r\n\r\nWrite to analysis file?");
  std::ostringstream out;
  WriteMatrixStatistics(out, s);
  EXPECT_EQ(out.str(), kMatrixSection);
}

TEST(FrequencySections, LabelsWholeOrDefault) {
  // A 20-character label is written whole, with no truncation, and an empty label list falls back
  // to "Locus" or "OTU" followed by the 1-based index.
  const LabelList twenty = {"ABCDEFGHIJKLMNOPQRST", "b"};
  std::ostringstream with_labels, without;
  WriteLocusFrequencies(with_labels, {0.25L, 1.0L}, twenty);
  WriteLocusFrequencies(without, {0.25L, 1.0L}, {});
  EXPECT_EQ(with_labels.str(),
            "Frequencies (band presences) in loci:\r\n\r\n"
            "ABCDEFGHIJKLMNOPQRST 0.250000000\r\nb 1.000000000\r\n\r\n");
  EXPECT_EQ(without.str(),
            "Frequencies (band presences) in loci:\r\n\r\n"
            "Locus1 0.250000000\r\nLocus2 1.000000000\r\n\r\n");
  std::ostringstream indiv, indiv_default;
  WriteIndividualFrequencies(indiv, {0.5L}, {"ABCDEFGHIJKLMNOPQRST"});
  WriteIndividualFrequencies(indiv_default, {0.5L, 0.0L}, {});
  EXPECT_EQ(indiv.str(),
            "Frequencies (band presences) in individuals:\r\n\r\n"
            "ABCDEFGHIJKLMNOPQRST 0.500000000\r\n\r\n");
  EXPECT_EQ(indiv_default.str(),
            "Frequencies (band presences) in individuals:\r\n\r\n"
            "OTU1 0.500000000\r\nOTU2 0.000000000\r\n\r\n");
}

TEST(MissingData, SectionLayout) {
  Program p;
  SetData(p, kRows);
  std::ostringstream out;
  WriteMissingDataStatistics(out, ViewOf(p.data), p.data.IndivLabels, p.data.LocusLabels);
  EXPECT_EQ(out.str(), kMissingSection);
}

// Passing empty label lists while the data still has labels shows that the writer takes its names
// from the arguments.
TEST(MissingData, AllMissingAndNoneMissing) {
  Program p;
  SetData(p, {"??", "??"});
  std::ostringstream all;
  WriteMissingDataStatistics(all, ViewOf(p.data), {}, {});
  EXPECT_EQ(all.str(),
            "Missing data in individuals\r\n\r\nOTU1 100.00 %\r\nOTU2 100.00 %\r\n\r\n"
            "Missing data in loci\r\n\r\nLocus1 100.00 %\r\nLocus2 100.00 %\r\n\r\n");
  // Three individuals and two loci with no missing cells give exactly 5 data lines, each ending in
  // "  0.00 %".
  SetData(p, {"10", "01", "11"});
  std::ostringstream none;
  WriteMissingDataStatistics(none, ViewOf(p.data), p.data.IndivLabels, p.data.LocusLabels);
  std::istringstream lines(none.str());
  int data_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    // Every line, blank lines included, ends in '\r' because the sections use CRLF line endings
    // and getline strips only '\n'.
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    if (line.find("OTU") == 0 || line.find("Locus") == 0) {
      EXPECT_TRUE(line.ends_with("  0.00 %\r")) << line;
      ++data_lines;
    }
  }
  EXPECT_EQ(data_lines, 5);
}

// Percent lines follow the shared FormatPercent form, and the counts agree with CountInIndiv and
// CountInLocus, on random matrices.
TEST(MissingData, AgreesWithReferenceOnRandomMatrices) {
  // The seed is printed with each failure, so a failing random matrix can be reproduced.
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 gen(seed);
  for (int round = 0; round < 40; ++round) {
    // Both dimensions fall in 1..30, so neither is ever zero and the divisions below are always
    // defined.
    const int n = 1 + static_cast<int>(gen() % 30), L = 1 + static_cast<int>(gen() % 30);
    // Values of 0 and 1000 make every cell present or absent, or every cell missing, because gen()
    // % 1000 is always below 1000.
    const int missing_per_mille = static_cast<int>(gen() % 1001);
    std::vector<std::string> rows(n, std::string(L, '0'));
    for (auto& r : rows)
      for (auto& c : r)
        c = static_cast<int>(gen() % 1000) < missing_per_mille ? '?' : gen() % 2 ? '1' : '0';
    Program p;
    SetData(p, rows);
    const MatrixView m = ViewOf(p.data);
    // CountMissing is checked against the Program's own 1-based CountInIndiv and CountInLocus,
    // which is why per_indiv and per_locus are indexed with i - 1 and l - 1.
    const MissingCounts c = CountMissing(m);
    std::string want = "Missing data in individuals\r\n\r\n";
    for (unsigned i = 1; i <= p.data.IndivCount; ++i) {
      const uint32_t k = p.data.CountInIndiv(i, velk::kMissing);
      ASSERT_EQ(c.per_indiv[i - 1], k) << "seed " << seed;
      // Each percent is missing cells divided by the other dimension, passed through the shared
      // FormatPercent, so the writer must use that same formatter.
      want += "OTU" + std::to_string(i) + " " +
              FormatPercent(static_cast<long double>(k) / p.data.LocusCount) + "\r\n";
    }
    want += "\r\nMissing data in loci\r\n\r\n";
    uint64_t total = 0;
    for (unsigned l = 1; l <= p.data.LocusCount; ++l) {
      const uint32_t k = p.data.CountInLocus(l, velk::kMissing);
      ASSERT_EQ(c.per_locus[l - 1], k) << "seed " << seed;
      total += k;
      want += "Locus" + std::to_string(l) + " " +
              FormatPercent(static_cast<long double>(k) / p.data.IndivCount) + "\r\n";
    }
    want += "\r\n";
    std::ostringstream out;
    WriteMissingDataStatistics(out, m, p.data.IndivLabels, p.data.LocusLabels);
    EXPECT_EQ(out.str(), want) << "seed " << seed;
    // The matrix total must equal the sum of the per-locus counts.
    EXPECT_EQ(ComputeMatrixStatistics(m).missing, total) << "seed " << seed;
  }
}

// ---- Commands ----------------------------------------------------------------------------

TEST(StatisticsCommands, AllFourHaveHandlers) {
  // Each of the four paths must resolve to an entry whose handler is set; e->Key() names any entry
  // that is missing its handler.
  for (const auto& path : {kMatrixStatistics, kFreqIndiv, kFreqLoci, kMissingCmd}) {
    const MenuEntry* e = FindCommand(path);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->handler, nullptr) << e->Key();
  }
}

TEST(StatisticsCommands, GuardsWithoutData) {
  // The matrix-statistics text lacks the '!' that the other three carry, and the comparison is
  // exact.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {kMatrixStatistics, "No data loaded"},
      {kFreqIndiv, "No data loaded!"},
      {kFreqLoci, "No data loaded!"},
      {kMissingCmd, "No data loaded!"},
  };
  for (const auto& [path, text] : cases) {
    ScratchDir dir;
    Program p;
    // The mode starts at 1 and a No is queued: if the frequency question were asked before the
    // data check, the mode would drop to 0 and the check at the end would fail.
    p.settings.FrequenciesPerLocus = 1;
    ScriptedUi ui;
    ui.QueueAnswer(Answer::No);  // would flip the mode if the question were asked
    RunMenu(p, ui, path);
    ASSERT_EQ(ui.messages().size(), 1u) << path.back();
    ExpectRefused(ui, text);
    EXPECT_EQ(p.settings.FrequenciesPerLocus, 1);
  }
}

TEST(StatisticsCommands, MatrixStatisticsWrittenOnYes) {
  ScratchDir dir;
  Program p;
  SetData(p, kRows);
  ScriptedUi ui;
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, kMatrixStatistics);
  // Yes answers "Write to analysis file?"; because the file does not exist yet, no append question
  // follows, so only one box appears.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Statistics");
  EXPECT_EQ(ui.messages()[0].text,
            "Individuals: 3\r\nLoci: 4\r\nData matrix dimensions: 12 entries\r\n"
            "Missing data: 16.67%\r\n\r\nWrite to analysis file?");
  EXPECT_EQ(ReadFile("analysis.txt"), kMatrixSection);
  ASSERT_EQ(ui.statuses().size(), 1u);
  EXPECT_EQ(ui.statuses()[0], "Data Matrix Statistics written to analysis output file");
}

// An existing analysis file gets the section appended after its old content, and this command asks
// no append-or-rewrite question.
TEST(StatisticsCommands, MatrixStatisticsAppendsWithoutAsking) {
  ScratchDir dir;
  Program p;
  SetData(p, {"10", "01"});
  p.settings.AnalysisFileName = "out.txt";
  WriteFile("out.txt", "earlier\r\n");
  ScriptedUi ui;
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, kMatrixStatistics);
  EXPECT_EQ(ui.messages().size(), 1u) << "no append-or-rewrite question";
  EXPECT_EQ(ReadFile("out.txt"),
            "earlier\r\nData Matrix Statistics\r\n\r\nIndividuals:  2\r\nLoci:         2\r\n"
            "Matrix size:  4\r\nMissing data:  0.00%\r\n\r\n");
  // The question pads the zero percent as well, so "Missing data:" is followed by two spaces.
  EXPECT_NE(ui.messages()[0].text.find("Missing data:  0.00%\r\n"), std::string::npos);
}

TEST(StatisticsCommands, MatrixStatisticsOnNoOnlyDisplays) {
  ScratchDir dir;
  Program p;
  SetData(p, {"??", "??"});
  ScriptedUi ui;
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, kMatrixStatistics);
  // When every cell is missing the percent takes six characters, "100.00", and answering No writes
  // nothing.
  EXPECT_NE(ui.LastMessage("Statistics").find("Missing data: 100.00%\r\n"), std::string::npos);
  EXPECT_FALSE(Exists("analysis.txt"));
  ASSERT_EQ(ui.statuses().size(), 1u);
  EXPECT_EQ(ui.statuses()[0], "Displaying Data Matrix Statistics");
}

TEST(StatisticsCommands, FrequencyPerLociAnswerSetsMode) {
  struct Case {
    Answer answer;
    uint8_t mode;
    const char* status;
    const char* section;
  };
  const Case cases[] = {
      {Answer::Yes, 1, "Writing frequencies to analysis output file. Frq/Locus= true",
       kLociPerIndividual},
      {Answer::No, 0, "Writing frequencies to analysis output file. Frq/Locus= false",
       kLociRelative},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Program p;
    SetData(p, kRows);
    // The mode starts opposite to the expected one, so the assertion shows that the answer sets it
    // rather than leaving it unchanged.
    p.settings.FrequenciesPerLocus = c.mode == 1 ? 0 : 1;
    ScriptedUi ui;
    ui.QueueAnswer(c.answer);
    RunMenu(p, ui, kFreqLoci);
    ASSERT_EQ(ui.messages().size(), 1u);  // a missing file is created without a question
    EXPECT_EQ(ui.messages()[0].caption, "Shannon Frequencies");
    EXPECT_EQ(ui.messages()[0].text, kFreqQuestion);
    EXPECT_EQ(p.settings.FrequenciesPerLocus, c.mode);
    ASSERT_EQ(ui.statuses().size(), 1u);
    EXPECT_EQ(ui.statuses()[0], c.status);
    EXPECT_EQ(ReadFile("analysis.txt"), c.section);
  }
}

// The append question on an existing analysis file: Yes keeps the old lines, No rewrites.
TEST(StatisticsCommands, AppendQuestionOnExistingFile) {
  struct Case {
    std::vector<std::string> path;
    // Only kFreqLoci asks something before the append question, namely the per-locus question,
    // answered Yes here so that its section is kLociPerIndividual.
    std::vector<Answer> before_append;  // answers to questions asked before it
    std::string section;
  };
  const std::vector<Case> cases = {
      {kFreqLoci, {Answer::Yes}, kLociPerIndividual},
      {kFreqIndiv, {}, kIndivSection},
      {kMissingCmd, {}, kMissingSection},
  };
  for (const auto& c : cases) {
    for (Answer append : {Answer::Yes, Answer::No}) {
      ScratchDir dir;
      Program p;
      SetData(p, kRows);
      WriteFile("analysis.txt", "old line\r\n");
      ScriptedUi ui;
      for (Answer a : c.before_append) ui.QueueAnswer(a);
      ui.QueueAnswer(append);
      RunMenu(p, ui, c.path);
      ASSERT_EQ(ui.messages().size(), c.before_append.size() + 1) << c.path.back();
      EXPECT_EQ(ui.messages().back().caption, "Output file exists");
      EXPECT_EQ(ui.messages().back().text,
                "File already exists.\r\n\r\nanalysis.txt\r\n\r\n"
                "Append data to file rather than rewriting file?");
      // Yes keeps "old line\r\n" in front of the section; No rewrites the file so that only the
      // section remains.
      EXPECT_EQ(ReadFile("analysis.txt"),
                (append == Answer::Yes ? std::string("old line\r\n") : std::string()) + c.section)
          << c.path.back();
    }
  }
}

TEST(StatisticsCommands, IndividualFrequenciesAndMissingDataStatus) {
  ScratchDir dir;
  Program p;
  SetData(p, kRows);
  ScriptedUi ui;
  // Only the second command finds the file already present, so this single queued Yes answers its
  // append question.
  ui.QueueAnswer(Answer::Yes);  // append the second section
  RunMenu(p, ui, kFreqIndiv);
  RunMenu(p, ui, kMissingCmd);
  const std::vector<std::string> statuses = {
      "Writing frequencies (indiv) to analysis output file.",
      "Writing missing data statistics to analysis output file:"};
  EXPECT_EQ(ui.statuses(), statuses);
  EXPECT_EQ(ReadFile("analysis.txt"), std::string(kIndivSection) + kMissingSection);
  EXPECT_FALSE(ui.error_shown());
}

TEST(StatisticsCommands, LongLabelsAndMissingLabelLists) {
  ScratchDir dir;
  Program p;
  SetData(p, {"1?", "00"});
  p.data.IndivLabels = {"ABCDEFGHIJKLMNOPQRST", "x"};
  // With LocusLabels cleared the writer falls back to Locus1 and Locus2, while the 20-character
  // individual label is written whole.
  p.data.LocusLabels.clear();  // written as "Locus" + l
  ScriptedUi ui;
  // No answer is queued because this command asks nothing when the analysis file does not exist
  // yet.
  RunMenu(p, ui, kMissingCmd);
  EXPECT_EQ(ReadFile("analysis.txt"),
            "Missing data in individuals\r\n\r\nABCDEFGHIJKLMNOPQRST 50.00 %\r\nx  0.00 %\r\n\r\n"
            "Missing data in loci\r\n\r\nLocus1  0.00 %\r\nLocus2 50.00 %\r\n\r\n");
}

TEST(StatisticsCommands, EmptyMatrixGivesMessageAndNoFile) {
  // Each shape has a zero dimension, so no percent or frequency has a divisor; every command must
  // refuse before it asks anything.
  const std::pair<uint16_t, uint16_t> shapes[] = {{3, 0}, {0, 4}, {0, 0}};
  for (const auto& [n, L] : shapes) {
    for (const auto& path : {kMatrixStatistics, kFreqIndiv, kFreqLoci, kMissingCmd}) {
      ScratchDir dir;
      Program p;
      SetEmptyShape(p, n, L);
      p.settings.FrequenciesPerLocus = 1;
      ScriptedUi ui;
      ui.QueueAnswer(Answer::No);
      RunMenu(p, ui, path);
      ASSERT_EQ(ui.messages().size(), 1u) << path.back();
      ExpectRefused(ui, "The data matrix has " + std::to_string(n) + " individuals and " +
                            std::to_string(L) + " loci: there is nothing to compute.");
      // An unchanged mode shows that the queued No was never used by the frequency question.
      EXPECT_EQ(p.settings.FrequenciesPerLocus, 1);
    }
  }
}

TEST(StatisticsCommands, NoPresenceRelativeFrequenciesRefused) {
  ScratchDir dir;
  Program p;
  // The matrix holds no '1' at all, so the presence total used as the relative divisor is 0.
  SetData(p, {"0?", "00"});
  ScriptedUi ui;
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, kFreqLoci);
  // The question is asked before the refusal, so the No still sets the mode to 0, and the messages
  // are the question followed by the error.
  EXPECT_EQ(p.settings.FrequenciesPerLocus, 0);
  ASSERT_EQ(ui.messages().size(), 2u);
  ExpectRefused(ui,
                "The data matrix holds no band presence: frequencies relative to the presences "
                "of the whole matrix are undefined.");

  // Per individual count they are simply zero.
  ScriptedUi yes;
  yes.QueueAnswer(Answer::Yes);
  // Per individual the divisor is the individual count of 2, so each locus gets 0/2 = 0; the
  // earlier refusal created no file, so no append question appears here.
  RunMenu(p, yes, kFreqLoci);
  EXPECT_EQ(ReadFile("analysis.txt"),
            "Frequencies (band presences) in loci:\r\n\r\n"
            "Locus1 0.000000000\r\nLocus2 0.000000000\r\n\r\n");
}

TEST(StatisticsCommands, UnwritableFileEndsWithErrorBox) {
  for (const auto& path : {kMatrixStatistics, kFreqIndiv, kFreqLoci, kMissingCmd}) {
    ScratchDir dir;
    Program p;
    SetData(p, kRows);
    // The folder does not exist, so the file cannot be opened, and the last box must be an error
    // naming the path.
    p.settings.AnalysisFileName = "no-such-folder/analysis.txt";
    ScriptedUi ui;
    RunMenu(p, ui, path);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().caption, "Error") << path.back();
    EXPECT_NE(ui.messages().back().text.find("no-such-folder/analysis.txt"), std::string::npos);
    // No status line may claim that anything was written.
    for (const auto& s : ui.statuses()) EXPECT_EQ(s.find("written"), std::string::npos) << s;
  }
}

TEST(StatisticsCommands, BadCellCodeStopsBeforeWriting) {
  ScratchDir dir;
  Program p;
  SetData(p, kRows);
  // Puts a code of 5 into the matrix, a value that is neither a presence, an absence nor missing.
  p.data.SetCell(2, 2, 5);
  ScriptedUi ui;
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, kFreqLoci);
  RunMenu(p, ui, kFreqIndiv);
  std::vector<std::string> errors;
  // Only the error boxes are collected, so question boxes asked along the way do not affect the
  // comparison.
  for (const auto& m : ui.messages())
    if (m.caption == "Error") errors.push_back(m.text);
  const std::vector<std::string> want = {"Frequencies: Data Matrix Error",
                                         "Frequencies (indiv): Data Matrix Error"};
  EXPECT_EQ(errors, want);
  // Both frequency commands stop on the bad code, so analysis.txt exists but stays empty.
  EXPECT_EQ(ReadFile("analysis.txt"), "");  // created by the append question, nothing written
}

}  // namespace
}  // namespace velk
