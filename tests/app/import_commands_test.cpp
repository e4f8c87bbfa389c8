// "File > Import" end to end through ScriptedUi and the batch runner: the menu items, a
// successful import replacing the data set as "Load" does, a failed or cancelled one changing
// nothing, the `import` instruction, and a saved import loading back as the same data set.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <tuple>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/program.h"
#include "test_support.h"
#include "util/sha256.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::RunMenu;
using testing::RunScriptText;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

// These are the captions expected right after "&File > &Load" in the menu table, in this order.
const std::vector<std::string> kImportItems = {
    "&Table (CSV, TSV)...",      "&Marker Report (Sequencing, Presence/Absence)...",
    "&GenAlEx (Binary, CSV)...", "&Structure (Dominant)...",
    "&FSTAT (Binary)...",
};

// Three individuals in rows, a population column among the names, three loci.
constexpr const char* kTable =
    "name,pop,L1,L2,L3\n"
    "A,North,1,0,1\n"
    "B,North,0,?,1\n"
    "C,South,1,1,0\n";

// Only each entry's name and members are kept, so lists can be compared without their other
// fields.
std::vector<std::tuple<std::string, AStr20>> Groups(const TDynFilterArray& list) {
  std::vector<std::tuple<std::string, AStr20>> out;
  for (const auto& g : list) out.emplace_back(g.Name, g.Members);
  return out;
}

// Everything a failed import must leave as it was.
auto State(const Program& p) {
  const DataSet& d = p.data;
  // make_tuple copies every field an import could touch, so a later == against a fresh State shows
  // whether any of them changed.
  return std::make_tuple(d.DataLoaded, d.IndivCount, d.LocusCount, d.DataMatrix, d.IndivLabels,
                         d.LocusLabels, d.OrigMatrix, d.OrigIndivLabels, d.OrigLocusLabels,
                         d.FullMatrix, d.FullIndivLabels, d.CurrentGroup, d.LociFullMatrix,
                         Groups(p.GroupList), Groups(p.LocusSetList), p.CurrentLocusSet,
                         p.current_sim, p.MatrixLabel, p.record.data_file, p.record.filters,
                         p.GroupMenuItems, p.status);
}

// A program with a data set, a group selected (reserves kept) and a current similarity.
void PrepareBusyProgram(Program& p, ScriptedUi& ui) {
  // Three individuals over four loci. The source file name is recorded so a later import must
  // replace it.
  SetData(p, {"1100", "1010", "0111"});
  p.record.data_file = "earlier.txt";
  testing::RecordingReporter reporter;
  BuildAllData(p.GroupList, p.data, p.ManagerGroup, reporter);
  BuildAllLoci(p.LocusSetList, p.data, p.CurrentLocusSet, reporter);
  // Group P is made from the first two individuals, and the menu is rebuilt so it can be selected
  // by index 1.
  p.GroupList.push_back(
      testing::GroupEntry("AllData/P", {p.data.IndivLabels[0], p.data.IndivLabels[1]}));
  RebuildGroupMenu(p, ui);
  // The similarity matrix and the group selection give the import a current matrix and a selection
  // to drop.
  RunMenu(p, ui, {"Analysis", "Standard Similarity"});
  geh(p, ui, 1);
  ASSERT_NE(p.data.CurrentGroup, 0);
  ASSERT_GE(p.current_sim, 0);
}

TEST(ImportMenu, ItemsFollowLoadWithTheirCaptionsAndHandlers) {
  const auto& table = MenuTable();
  size_t load = 0;
  while (load < table.size() && table[load].Key() != "&File > &Load") ++load;
  // If Load is missing, load equals table.size() and this fails. It also ensures all five items
  // fit after Load.
  ASSERT_LT(load + kImportItems.size(), table.size());
  for (size_t k = 0; k < kImportItems.size(); ++k) {
    const MenuEntry& e = table[load + 1 + k];
    EXPECT_EQ(e.Key(), "&File > &Import > " + kImportItems[k]);
    EXPECT_NE(e.handler, nullptr) << e.Key();
    // Guard::None lets Import run even when no data set is loaded.
    EXPECT_EQ(e.guard, Guard::None) << e.Key();
  }
}

TEST(ImportCommand, TableReplacesTheDataSetAsLoadDoes) {
  ScratchDir dir;
  WriteFile("pops.csv", kTable);
  Program p;
  ScriptedUi ui;
  PrepareBusyProgram(p, ui);
  // With the record switched on, the import must store the file name and its digest.
  p.settings.ReproducibilityRecord = true;
  ui.QueueFile("pops.csv");
  ui.QueueFields({{"delimiter", ","},
                  {"individuals", "rows"},
                  {"header", "true"},
                  {"names", "true"},
                  {"population", "pop"}});
  // Only the statuses added after this count belong to the import.
  const size_t statuses = ui.statuses().size();
  RunMenu(p, ui, {"File", "Import", "Table (CSV, TSV)..."});
  ASSERT_FALSE(ui.error_shown()) << ui.LastMessage();
  ASSERT_EQ(ui.forms_shown().back(), "Import Table");

  const DataSet& d = p.data;
  ASSERT_TRUE(d.DataLoaded);
  EXPECT_EQ(d.IndivCount, 3);
  EXPECT_EQ(d.LocusCount, 3);
  EXPECT_EQ(d.IndivLabels, (LabelList{"A", "B", "C"}));
  EXPECT_EQ(d.LocusLabels, (LabelList{"L1", "L2", "L3"}));
  // Locus by locus: L1 = 1 0 1, L2 = 0 ? 1, L3 = 1 1 0.
  EXPECT_EQ(d.DataMatrix, (std::vector<uint8_t>{1, 0, 1, 0, 9, 1, 1, 1, 0}));
  EXPECT_EQ(d.OrigMatrix, d.DataMatrix);
  EXPECT_EQ(d.OrigIndivLabels, d.IndivLabels);
  // The old selection and similarity are dropped: CurrentGroup 0, no reserve matrix, current_sim
  // -1 and no matrix label.
  EXPECT_EQ(d.CurrentGroup, 0);
  EXPECT_TRUE(d.FullMatrix.empty());
  EXPECT_EQ(p.current_sim, -1);
  EXPECT_TRUE(p.MatrixLabel.empty());

  // The pop column yields one group per population under AllData, in order of first appearance.
  const std::vector<std::tuple<std::string, AStr20>> groups = {
      {"AllData", {"A", "B", "C"}}, {"AllData/North", {"A", "B"}}, {"AllData/South", {"C"}}};
  EXPECT_EQ(Groups(p.GroupList), groups);
  EXPECT_EQ(Groups(p.LocusSetList),
            (std::vector<std::tuple<std::string, AStr20>>{{"AllLoci", {"L1", "L2", "L3"}}}));
  EXPECT_EQ(p.GroupList[1].Kind, 1);
  EXPECT_EQ(ui.group_menu(), (std::vector<std::string>{"AllData/North", "AllData/South"}));
  EXPECT_EQ(p.record.data_file, "pops.csv");
  EXPECT_TRUE(p.record.filters.empty());
  // The digest of the file as imported, taken at once as a load takes it.
  WriteFile("pops.csv", "changed later\n");
  EXPECT_EQ(p.record.data_sha256, std::optional<std::string>(Sha256Hex(kTable)));

  ASSERT_GE(ui.statuses().size(), statuses + 2);
  EXPECT_EQ(ui.statuses()[statuses], "Loading File: pops.csv");
  EXPECT_EQ(ui.statuses()[statuses + 1].rfind("Data set: 3 individuals, 3 loci", 0), 0u)
      << ui.statuses()[statuses + 1];
  // The new groups select like any other.
  ASSERT_TRUE(RunGroupMenuItem(p, ui, {"DataMatrix", "Select Group Only", "AllData/South"}));
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"C"}));
}

// Each case starts from a fresh busy program in its own folder. Only real failures show an error
// box, and both cancels stay silent.
TEST(ImportCommand, FailureOrCancelChangesNothing) {
  struct Case {
    const char* what;
    std::string file;  // written as bad.csv when not empty
    std::optional<std::string> chosen;
    bool cancel_form;
    bool error_box;
  };
  const Case cases[] = {
      {"a cell that is no code", "name,L1,L2\nA,1,0\nB,x,1\n", "bad.csv", false, true},
      {"rows of different lengths", "name,L1,L2\nA,1,0\nB,1\n", "bad.csv", false, true},
      {"a file that does not exist", "", "missing.csv", false, true},
      {"cancel at the open dialog", kTable, std::nullopt, false, false},
      {"cancel at the import dialog", kTable, "bad.csv", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // The "missing" case writes nothing, so missing.csv doesn't exist when chosen.
    if (!c.file.empty()) WriteFile("bad.csv", c.file);
    Program p;
    ScriptedUi ui;
    PrepareBusyProgram(p, ui);
    const auto before = State(p);
    const size_t statuses = ui.statuses().size();
    // A nullopt file answers the open dialog with cancel, and the queued Cancel answer dismisses
    // the import form.
    ui.QueueFile(c.chosen);
    ui.QueueFields({{"delimiter", ","}, {"header", "true"}, {"names", "true"}});
    if (c.cancel_form) ui.QueueAnswer(Answer::Cancel);
    RunMenu(p, ui, {"File", "Import", "Table (CSV, TSV)..."});
    EXPECT_EQ(ui.error_shown(), c.error_box) << ui.LastMessage();
    EXPECT_TRUE(State(p) == before);
    // No status line may appear either, not even "Loading File".
    EXPECT_EQ(ui.statuses().size(), statuses);
  }
}

TEST(ImportCommand, TheErrorBoxNamesFileLineColumnAndValue) {
  ScratchDir dir;
  WriteFile("bad.csv", "name,L1,L2\nA,1,0\nB,1,x\n");
  Program p;
  ScriptedUi ui;
  ui.QueueFile("bad.csv");
  ui.QueueFields({{"delimiter", ","}, {"header", "true"}, {"names", "true"}});
  RunMenu(p, ui, {"File", "Import", "Table (CSV, TSV)..."});
  const std::string text = ui.LastMessage("Error");
  EXPECT_NE(text.find("bad.csv"), std::string::npos) << text;
  EXPECT_NE(text.find("line 3"), std::string::npos) << text;
  EXPECT_NE(text.find("column 3"), std::string::npos) << text;
  EXPECT_NE(text.find("x"), std::string::npos) << text;
  EXPECT_FALSE(p.data.DataLoaded);
}

TEST(ImportInstruction, ReadsTheFileWithItsOptions) {
  ScratchDir dir;
  WriteFile("my pops.csv", kTable);
  Program p;
  ScriptedUi ui;
  const auto run = RunScriptText(
      p, ui, "import csv \"my pops.csv\" delimiter=, header=yes names=yes population=pop\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "B", "C"}));
  EXPECT_EQ(p.GroupList.size(), 3u);
  EXPECT_EQ(p.record.data_file, "my pops.csv");
}

// Population names become group names the group blocks can carry: no blanks, separators or
// path marks, and each name once.
TEST(ImportCommand, PopulationNamesBecomeGroupNames) {
  ScratchDir dir;
  // "N 1" loses its blank to give N1, and the second N1 becomes N1_2. "x/y" loses its slash, and
  // ";" leaves nothing, so that population is named Pop4.
  WriteFile("pops.csv",
            "name,pop,L1\n"
            "A,N 1,1\n"
            "B,N1,0\n"
            "C,x/y,1\n"
            "D,;,0\n");
  Program p;
  ScriptedUi ui;
  const auto run = RunScriptText(p, ui, "import csv pops.csv population=pop\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Groups(p.GroupList),
            (std::vector<std::tuple<std::string, AStr20>>{{"AllData", {"A", "B", "C", "D"}},
                                                          {"AllData/N1", {"A"}},
                                                          {"AllData/N1_2", {"B"}},
                                                          {"AllData/xy", {"C"}},
                                                          {"AllData/Pop4", {"D"}}}));
}

TEST(ImportInstruction, ReportFiltersAndTheirNotes) {
  ScratchDir dir;
  // Two rows of '*' lead the sample columns: row 1 holds plates, row 2 populations, picked by
  // population=2. '-' is a missing call.
  WriteFile("report.csv",
            "*,*,*,*,Plate1,Plate1,Plate2\n"
            "*,*,*,*,north,south,north\n"
            "CloneID,CallRate,OneRatio,Reproducibility,S1,S2,S3\n"
            "m1,1.000,0.667,1.000,1,0,1\n"
            "m2,0.667,0.5,0.950,-,1,0\n"
            "m3,1.000,0.333,0.980,0,0,1\n"
            "m4,0.333,1,1.000,-,-,1\n");
  Program p;
  std::ostringstream out;
  ScriptedUi ui(&out);
  // A minimum call rate of 0.9 drops m2 (0.667) and m4 (0.333), leaving m1 and m3; the note counts
  // these two.
  const auto run =
      RunScriptText(p, ui, "import report report.csv population=2 min-call-rate=0.9\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"S1", "S2", "S3"}));
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"m1", "m3"}));
  EXPECT_EQ(Groups(p.GroupList),
            (std::vector<std::tuple<std::string, AStr20>>{{"AllData", {"S1", "S2", "S3"}},
                                                          {"AllData/north", {"S1", "S3"}},
                                                          {"AllData/south", {"S2"}}}));
  // "Loading File: ", the summary, then the importer's note.
  const auto& s = ui.statuses();
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[s.size() - 3], "Loading File: report.csv");
  EXPECT_EQ(s[s.size() - 2].rfind("Data set: 3 individuals, 2 loci", 0), 0u) << s[s.size() - 2];
  EXPECT_EQ(s.back(), "Import: 2 markers below the minimum call rate 0.90 left out");
}

// A report of more markers than 16 bits can count becomes a data set of all of them: every
// marker's cells where the data set keeps them, the last marker's name, the summary's counts.
TEST(ImportInstruction, AReportBeyond65535MarkersLoadsWhole) {
  ScratchDir dir;
  // 70000 is above 65535, the largest count 16 bits can hold.
  constexpr uint32_t kMarkers = 70000;
  const char codes[] = {'1', '0', '-'};
  std::string text = "CloneID,CallRate,S1,S2,S3\n";
  std::vector<uint8_t> expected;
  for (uint32_t m = 0; m < kMarkers; ++m) {
    text += "m" + std::to_string(m + 1) + ",1.0";
    for (uint32_t i = 0; i < 3; ++i) {
      // The index mixes m and i so all three codes occur: m=0 gives '1','1','1', and m=1 gives
      // '0','0','0'.
      const char c = codes[(m * 7 + i * 3 + m / 5) % 3];
      text += std::string(",") + c;
      expected.push_back(c == '1' ? kPresent : c == '0' ? kAbsent : kMissing);
    }
    text += "\n";
  }
  WriteFile("wide.csv", text);
  Program p;
  std::ostringstream out;
  ScriptedUi ui(&out);
  const auto run = RunScriptText(p, ui, "import report wide.csv\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(p.data.IndivCount, 3u);
  EXPECT_EQ(p.data.LocusCount, kMarkers);
  // 3 × 70000 = 210000 cells, compared as a 64-bit count.
  EXPECT_EQ(p.data.MatrixSize, int64_t{3} * kMarkers);
  EXPECT_EQ(p.data.DataMatrix, expected);
  EXPECT_EQ(p.data.OrigMatrix, expected);
  ASSERT_EQ(p.data.LocusLabels.size(), kMarkers);
  EXPECT_EQ(p.data.LocusLabels.back(), "m70000");
  EXPECT_EQ(ui.statuses().back().rfind("Data set: 3 individuals, 70000 loci", 0), 0u)
      << ui.statuses().back();
}

TEST(ImportInstruction, UnsetOptionsKeepWhatTheFileSuggests) {
  ScratchDir dir;
  // With no options given, the tab delimiter, the header and the names column are read from the
  // file itself.
  WriteFile("plain.tsv", "name\tL1\tL2\nA\t1\t0\nB\t0\t1\n");
  Program p;
  ScriptedUi ui;
  const auto run = RunScriptText(p, ui, "import csv plain.tsv\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "B"}));
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"L1", "L2"}));
}

TEST(ImportInstruction, BadLinesAreScriptErrors) {
  ScratchDir dir;
  WriteFile("pops.csv", kTable);
  const std::pair<const char*, const char*> cases[] = {
      {"import xls pops.csv\n", "unknown import format: xls"},
      {"import csv\n", "import needs a file name"},
      {"import\n", "import needs a format"},
      {"import csv \"pops.csv\n", "no closing quote"},
      {"import csv pops.csv colour=red\n", "unknown import option: colour"},
      {"import csv pops.csv lines=2\n", "no option lines for csv"},
      {"import csv pops.csv delimiter=|\n", "value of the wrong form for delimiter: |"},
      {"import csv pops.csv header=true\n", "value of the wrong form for header: true"},
      {"import report pops.csv min-call-rate=1.5\n",
       "value of the wrong form for min-call-rate: 1.5"},
      {"import structure pops.csv lines=3\n", "value of the wrong form for lines: 3"},
      {"import csv pops.csv individuals\n", "expected OPTION=VALUE: individuals"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    Program p;
    ScriptedUi ui;
    const auto run = RunScriptText(p, ui, script);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(std::string("line 1: ") + message), std::string::npos) << run.err;
    EXPECT_FALSE(p.data.DataLoaded);
    EXPECT_TRUE(ui.forms_shown().empty());
  }
}

TEST(ImportInstruction, OptionsOfAFileNotFoundGoToNoOtherDialog) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"10", "01"});
  const auto run = RunScriptText(p, ui,
                                 "import csv nothing.csv delimiter=;\n"
                                 "run Options > Similarity Coefficient Selection\n");
  // Status 1, not 2: the unused delimiter option is not handed to the similarity dialog as a
  // field.
  EXPECT_EQ(run.status, 1) << run.err;  // the "Input file does not exist" box
  EXPECT_EQ(ui.LastMessage("Error"), "Input file does not exist");
}

// Each format's example: imported, saved in VELK's layout, loaded again: the same data set and
// groups.
TEST(ImportRoundTrip, SavedImportsLoadBackTheSame) {
  struct Case {
    const char* format;
    const char* file;
    const char* options;
  };
  // The report example needs population=2 to take its populations from the second leading row.
  const Case cases[] = {
      {"csv", "import-table.csv", ""},       {"report", "import-report.csv", " population=2"},
      {"genalex", "import-genalex.csv", ""}, {"structure", "import-structure.str", ""},
      {"fstat", "import-fstat.dat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    std::filesystem::copy_file(std::string(VELK_EXAMPLES) + "/" + c.file, c.file);
    Program imported;
    ScriptedUi ui;
    // LocusHeader is set both when saving and when loading, so the locus names are written and
    // read back.
    const auto run = RunScriptText(imported, ui,
                                   std::string("import ") + c.format + " " + c.file + c.options +
                                       "\nset LocusHeader true\nchoose saved.txt\n"
                                       "run File > Save DataMatrix\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(imported.data.DataLoaded);
    // Each example holds 6 individuals, 8 loci and two populations, so AllData plus two groups.
    EXPECT_EQ(imported.data.IndivCount, 6);
    EXPECT_EQ(imported.data.LocusCount, 8);

    Program loaded;
    ScriptedUi ui2;
    const auto load = RunScriptText(loaded, ui2, "set LocusHeader true\nload saved.txt\n");
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(loaded.data.DataMatrix, imported.data.DataMatrix);
    EXPECT_EQ(loaded.data.IndivLabels, imported.data.IndivLabels);
    EXPECT_EQ(loaded.data.LocusLabels, imported.data.LocusLabels);
    EXPECT_EQ(Groups(loaded.GroupList), Groups(imported.GroupList));
    EXPECT_EQ(imported.GroupList.size(), 3u) << "the example has two populations";
  }
}

// The `import` lines shown in docs/batch.md run on the example files.
TEST(ImportInstruction, TheDocumentedExamplesRun) {
  const std::string examples = VELK_EXAMPLES;
  std::istringstream doc(ReadFile(examples + "/../docs/batch.md"));
  int found = 0;
  for (std::string line; std::getline(doc, line);) {
    // Only lines with four leading spaces that begin "import " are run, and substr(4) removes that
    // indent.
    if (line.rfind("    import ", 0) != 0) continue;
    ++found;
    SCOPED_TRACE(line);
    ScratchDir dir;
    // Every import-* example is copied into a fresh folder, so any documented file name can be
    // found.
    for (const auto& entry : std::filesystem::directory_iterator(examples))
      if (entry.path().filename().string().rfind("import-", 0) == 0)
        std::filesystem::copy_file(entry.path(), entry.path().filename());
    Program p;
    ScriptedUi ui;
    const auto run = RunScriptText(p, ui, line.substr(4) + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(p.data.DataLoaded);
  }
  // At least three lines must be found, so the test fails rather than passing with none run.
  EXPECT_GE(found, 3);
}

}  // namespace
}  // namespace velk
