// The data-quality summary after a load and "Data Quality Report" run as commands.
#include <gtest/gtest.h>

#include <sstream>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/program.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Individuals in columns. The two long names are the same label once cut to 20 characters.
const std::string kProblems =
    "LongIndividualName_01 LongIndividualName_02 C D E F\n"
    "1 1 0 1 0 0\n"
    "0 0 1 1 0 1\n"
    "1 1 ? 1 ? 1\n"
    "0 0 0 0 0 0\n"
    "? ? ? ? ? ?\n"
    "1 1 ? 0 0 1\n"
    "*\n";

int Script(Program& p, ScriptedUi& ui, const std::string& text) {
  return testing::RunScriptText(p, ui, text).status;
}

// bad.txt has two labels but rows of three values, so its read fails and only the load message may
// appear. For problems.txt, six individuals times six loci give 36 cells, and nine of them are '?'
// (2 + 6 + 1), which is 25.00%.
TEST(LoadSummary, FollowsTheLoadMessageOnlyWhenTheReadSucceeds) {
  ScratchDir dir;
  WriteFile("problems.txt", kProblems);
  WriteFile("clean.txt", "a b c\n1 0 1\n0 1 1\n*\n");
  WriteFile("bad.txt", "a b\n1 0 1\n*\n");
  const struct {
    const char* file;
    std::vector<std::string> statuses;
  } cases[] = {
      {"problems.txt",
       {"Loading File: problems.txt", "Data set: 6 individuals, 6 loci, 25.00% missing data"}},
      {"clean.txt",
       {"Loading File: clean.txt", "Data set: 3 individuals, 2 loci, 0.00% missing data"}},
      {"bad.txt", {"Loading File: bad.txt"}},
  };
  // Each file gets a fresh Program and ScriptedUi, so statuses from an earlier load can't show up
  // in a later case's list.
  for (const auto& c : cases) {
    Program p;
    ScriptedUi ui;
    Script(p, ui, std::string("load ") + c.file + "\n");
    EXPECT_EQ(ui.statuses(), c.statuses) << c.file;
  }
}

TEST(DataQualityReport, WritesTheSectionOfTheLoadedDataSet) {
  ScratchDir dir;
  WriteFile("problems.txt", kProblems);
  Program p;
  ScriptedUi ui;
  EXPECT_EQ(Script(p, ui, "load problems.txt\nrun DataMatrix > Data Quality Report\n"), 0);
  EXPECT_EQ(ui.statuses().back(), "Writing data quality report to analysis output file");
  const std::string text = ReadFile("analysis.txt");
  // Each fragment is looked for anywhere in the report, so the content and CR LF endings are
  // checked without pinning the whole layout. C is at 50.00 % because three of its six loci are
  // '?', and Locus5 is all '?'. The two long names become the same 20-character label, which is
  // why they count as identical and as one duplicated name.
  for (const char* line : {
           "Data Quality Report\r\n\r\nIndividuals:  6\r\nLoci:         6\r\n",
           "Missing data: 25.00%\r\n",
           "Individuals with the most missing data:\r\nC 50.00 %\r\nE 33.33 %\r\n",
           "Loci with the most missing data:\r\nLocus5 100.00 %\r\nLocus3 33.33 %\r\n",
           "Monomorphic loci: 2\r\nLocus3 (band presences)\r\nLocus4 (band absences)\r\n",
           "Individuals without any band: 1\r\nE\r\n",
           "Sets of identical individuals: 1\r\nLongIndividualName_0, LongIndividualName_0\r\n",
           ": 1\r\nIndividuals 1, 2: LongIndividualName_0\r\n",
           "Loci without a band in any individual: 2\r\nLocus4\r\nLocus5 (missing in every "
           "individual)\r\n\r\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line;

  // The next report asks whether to append; "No" rewrites the file with the new section only.
  ui.QueueAnswer(Answer::No);
  // The queued "No" makes the second report rewrite the file. The data set has not changed, so
  // equal sizes show that nothing was appended.
  Script(p, ui, "run DataMatrix > Data Quality Report\n");
  EXPECT_EQ(ReadFile("analysis.txt").size(), text.size());
  EXPECT_EQ(ui.messages().back().caption, "Output file exists");
}

// Without a load the command exits with status 1, shows exactly one message and creates no
// analysis file.
TEST(DataQualityReport, NeedsData) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  EXPECT_EQ(Script(p, ui, "run DataMatrix > Data Quality Report\n"), 1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "No data loaded!");
  EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
}

TEST(NewMenuItems, SitWhereThePeopleWhoKnowTheMenuLookForThem) {
  const auto& table = MenuTable();
  std::vector<std::string> options, datamatrix;
  // A separator is recorded as "-" so that separators show up in the compared tails. DataMatrix
  // entries deeper than two path levels (submenu items) are skipped.
  for (const MenuEntry& e : table) {
    const std::string caption = e.separator ? "-" : e.path.back();
    if (e.path[0] == "&Options") options.push_back(caption);
    if (e.path[0] == "&DataMatrix" && e.path.size() <= 2) datamatrix.push_back(caption);
  }
  // The record in the tree-line group, no separator of its own; the report after a new one.
  ASSERT_GE(options.size(), 3u);
  // Asserting these sizes first keeps the end() - 3 and end() - 4 iterators inside the vectors.
  ASSERT_GE(datamatrix.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(options.end() - 3, options.end()),
            (std::vector<std::string>{"-", "Tree Line &Ending...", "&Reproducibility Record..."}));
  EXPECT_EQ(std::vector<std::string>(datamatrix.end() - 4, datamatrix.end()),
            (std::vector<std::string>{"-", "&View Data Matrix", "-", "Data &Quality Report"}));
}

}  // namespace
}  // namespace velk
