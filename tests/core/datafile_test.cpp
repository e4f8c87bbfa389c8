// "&Load" and "&Save DataMatrix" end to end, through ScriptedUi and velk-batch scripts: the
// dialogs asked, the messages, the settings kept, the files written and the state left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/messages.h"
#include "core/groups.h"
#include "core_test_util.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::MakeDataSet;
using testing::ReadFile;
using testing::RunMenu;
using testing::SameDataSet;
using testing::ScratchDir;
using testing::WriteFile;

// Individuals in columns: a remark, a header of three names, one line per locus with a trailing
// remark, and "*" ending the data. That is 3 individuals by 2 loci with one "?", so 1 of 6 cells,
// 16.67%, is missing.
const char* kExample = "{band scores}\nInd1 Ind2 Ind3\n1 0 ?\n0 1 1 {second band}\n*\n";

// Runs a script text, fails the test on status 2 with the run's error text, and returns the status
// so callers can require 0.
int Script(Program& p, ScriptedUi& ui, const std::string& text) {
  const testing::ScriptRun run = testing::RunScriptText(p, ui, text);
  EXPECT_NE(run.status, 2) << run.err;
  return run.status;
}

// Collects, in order, the texts of the messages captioned "Error".
std::vector<std::string> Errors(const ScriptedUi& ui) {
  std::vector<std::string> out;
  for (const auto& m : ui.messages())
    if (m.caption == "Error") out.push_back(m.text);
  return out;
}

// Load asks for a file with an open dialog, shows the parameter form once, then writes the load
// status and the data summary.
TEST(Load, TheDefaultExample) {
  ScratchDir dir;
  WriteFile("example.txt", kExample);
  Program p;
  ScriptedUi ui;
  ui.QueueFile("example.txt");
  RunMenu(p, ui, {"File", "Load"});
  ASSERT_EQ(ui.file_requests().size(), 1u);
  EXPECT_FALSE(ui.file_requests()[0].save);
  EXPECT_EQ(ui.file_requests()[0].filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"File Parameter Selection"});
  EXPECT_TRUE(Errors(ui).empty()) << ::testing::PrintToString(Errors(ui));
  // The data-quality summary follows the load message.
  EXPECT_EQ(ui.statuses(),
            (std::vector<std::string>{"Loading File: example.txt",
                                      "Data set: 3 individuals, 2 loci, 16.67% missing data"}));
  EXPECT_TRUE(p.data.DataLoaded);
  // Cells are stored individual by individual: Ind1 (1,0), Ind2 (0,1), Ind3 (?,1), with "?" stored
  // as 9.
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{1, 0, 9, 0, 1, 1}));
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"Ind1", "Ind2", "Ind3"}));
  EXPECT_TRUE(p.GroupList.empty()) << "no [Groups] block: the list stays empty";
}

// RadioGroup1=rows clears IndivInColumns, CheckBox1 sets IndivHeader and CheckBox2 sets
// LocusHeader. With no locus header, the loci get the default names.
TEST(Load, IndividualsInRowsThroughTheDialogFields) {
  ScratchDir dir;
  WriteFile("rows.txt", "Ind1 1 0\nInd2 0 1\nInd3 ? 1\n*\n");
  Program p;
  ScriptedUi ui;
  EXPECT_EQ(
      Script(p, ui, "fields RadioGroup1=rows CheckBox1=true CheckBox2=false\nload rows.txt\n"), 0);
  EXPECT_FALSE(p.settings.IndivInColumns);
  // The rows layout of the same scores gives the same matrix as the column layout of kExample.
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{1, 0, 9, 0, 1, 1}));
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"Ind1", "Ind2", "Ind3"}));
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"Locus1", "Locus2"}));
}

TEST(Load, CancelledOpenDialogDoesNothing) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  ui.QueueFile(std::nullopt);
  RunMenu(p, ui, {"File", "Load"});
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.forms_shown().empty());
  EXPECT_TRUE(ui.statuses().empty());
}

// A missing file is refused before the parameter form, and the loaded data set stays exactly as it
// was.
TEST(Load, AMissingFile) {
  ScratchDir dir;
  Program p;
  p.data = MakeDataSet({"10"});
  const DataSet before = p.data;
  ScriptedUi ui;
  ui.QueueFile("nothing.txt");
  RunMenu(p, ui, {"File", "Load"});
  EXPECT_EQ(Errors(ui), std::vector<std::string>{"Input file does not exist"});
  EXPECT_TRUE(ui.forms_shown().empty());
  EXPECT_TRUE(SameDataSet(p.data, before));
}

// Cancelling the parameter form keeps the form's values as settings (Edit1 as PresenceSymbol,
// CheckBox2 as LocusHeader) but loads nothing, keeps the old data and writes no status.
TEST(Load, CancelKeepsTheChangedSettings) {
  ScratchDir dir;
  WriteFile("example.txt", kExample);
  Program p;
  p.data = MakeDataSet({"10"});
  const DataSet before = p.data;
  ScriptedUi ui;
  ui.QueueFile("example.txt");
  ui.QueueFields({{"Edit1", "+"}, {"RadioGroup1", "rows"}, {"CheckBox2", "true"}});
  ui.QueueAnswer(Answer::Cancel);
  RunMenu(p, ui, {"File", "Load"});
  EXPECT_EQ(Errors(ui), std::vector<std::string>{"No data loaded."});
  EXPECT_EQ(p.settings.PresenceSymbol, '+');
  EXPECT_FALSE(p.settings.IndivInColumns);
  EXPECT_TRUE(p.settings.LocusHeader);
  EXPECT_TRUE(SameDataSet(p.data, before));
  EXPECT_TRUE(ui.statuses().empty());
}

// Edit6 holds the end-of-data symbol; left empty, the load is refused with the field's name in the
// message.
TEST(Load, AnEmptySymbolFieldIsRefusedWithItsName) {
  ScratchDir dir;
  WriteFile("example.txt", kExample);
  Program p;
  ScriptedUi ui;
  ui.QueueFile("example.txt");
  ui.QueueFields({{"Edit6", ""}});
  RunMenu(p, ui, {"File", "Load"});
  EXPECT_EQ(Errors(ui),
            std::vector<std::string>{"The symbol field \"EndOfData\" is empty. No data loaded."});
  EXPECT_EQ(p.settings.EndOfDataSymbol, '\0') << "the dialog's value is kept as the setting";
  EXPECT_FALSE(p.data.DataLoaded);
}

TEST(Load, AFailedReadKeepsTheHeaderSettingsAsTheUserSetThem) {
  ScratchDir dir;
  WriteFile("bad.txt", "Ind1 1 0\nInd2 0 1 1\n");
  Program p;
  ScriptedUi ui;
  Script(p, ui, "fields RadioGroup1=rows CheckBox1=true CheckBox2=false\nload bad.txt\n");
  EXPECT_EQ(Errors(ui), std::vector<std::string>{"Cannot interpret data block(1a)\r\nLine 2, "
                                                 "column 10: 4 entries where 3 are expected."});
  EXPECT_FALSE(p.settings.IndivInColumns);
  EXPECT_TRUE(p.settings.IndivHeader);
  EXPECT_FALSE(p.settings.LocusHeader);
  EXPECT_EQ(ui.statuses().back(), "Loading File: bad.txt") << "the status is written all the same";
}

// A file that fails to load, in any pass, leaves the data set as it was, with its unsaved
// filtering, its groups and its similarity matrix.
TEST(Load, AFailedLoadKeepsTheDataSetThatWasThere) {
  ScratchDir dir;
  // good.txt has loci as lines "1 0 1", "1 1 1" and "0 1 1". Removing monomorphic presences drops
  // the second, leaving 2 loci.
  WriteFile("good.txt", "A B C\n1 0 1\n1 1 1\n0 1 1\n*\n\n[Groups]\nAllData/G= A;\n*\n");
  // shape.txt has two names in its header but three entries on its data line, so it fails the
  // shape pass.
  WriteFile("shape.txt", "A B\n1 0 1\n*\n\n[Groups]\nAllData/H= B;\n*\n");
  // cells.txt has the right shape, but its "x" cell fails the cells pass.
  WriteFile("cells.txt", "A B\n1 0\n1 x\n*\n\n[Groups]\nAllData/H= B;\n*\n");
  Program p;
  ScriptedUi ui;
  Script(p, ui, "load good.txt\nrun DataMatrix > Remove Loci... > Monomorphic Presences\n");
  ASSERT_TRUE(p.data.DataLoaded);
  ASSERT_EQ(p.data.LocusCount, 2) << "the filtering to keep";
  // A similarity matrix is set up here so that the check below can show a refused load keeps it.
  p.current_sim = 0;  // as a similarity command would leave it
  p.sim_slots[0].n = 3;
  const DataSet filtered = p.data;

  Script(p, ui, "load shape.txt\n");
  EXPECT_EQ(Errors(ui).back(),
            "Cannot interpret data block(2a)\r\nLine 2, column 5: 3 entries where 2 are "
            "expected.\r\nThe lines seem to begin with a name: tick \"loci\" under \"Header "
            "presence for ...\".");
  EXPECT_TRUE(SameDataSet(p.data, filtered));

  Script(p, ui, "load cells.txt\n");
  EXPECT_EQ(Errors(ui).back(),
            "Error interpreting data block(!)\r\nLine 3, column 3: \"x\" is not the presence, "
            "absence or ambiguity symbol.");
  EXPECT_TRUE(SameDataSet(p.data, filtered)) << "the cells pass keeps it too";
  EXPECT_EQ(p.current_sim, 0) << "the data set did not change";
  // The two groups are AllData and good.txt's "AllData/G"; the "AllData/H" groups of the refused
  // files are not added.
  ASSERT_EQ(p.GroupList.size(), 2u);
  EXPECT_EQ(p.GroupList[1].Name, "AllData/G") << "a refused file brings no groups";
}

// A successful load clears the group and locus-set selections, the full matrix, the current
// similarity matrix and its label.
TEST(Load, ANewDataSetEndsSelectionsAndForgetsTheSimilarityMatrix) {
  ScratchDir dir;
  WriteFile("example.txt", kExample);
  Program p;
  p.data = MakeDataSet({"10", "01"});
  p.data.FullMatrix = {1, 0, 0, 1};
  p.data.FullIndivCount = 2;
  p.data.CurrentGroup = 1;
  p.CurrentLocusSet = 1;
  p.current_sim = 0;
  p.MatrixLabel = "StdJaccard";
  ScriptedUi ui;
  Script(p, ui, "load example.txt\n");
  EXPECT_TRUE(p.data.DataLoaded);
  EXPECT_EQ(p.data.CurrentGroup, 0);
  EXPECT_TRUE(p.data.FullMatrix.empty());
  EXPECT_EQ(p.CurrentLocusSet, 0);
  EXPECT_EQ(p.CurrentSimilarity(), nullptr);
  EXPECT_EQ(p.MatrixLabel, "");
}

// CheckBox4 sets IncludeGroups. When it is off the blocks are skipped and the group list stays
// empty.
TEST(Load, TheBlocksAreReadOnlyWithIncludeGroups) {
  ScratchDir dir;
  WriteFile("g.txt",
            "A B C\n1 0 1\n*\n\n[Groups]\nAllData/P= A, B;\nAllData/Q= C;\n*\n\n[LocusSets]\n"
            "S= Locus1;\n*\n");
  Program p;
  ScriptedUi ui;
  Script(p, ui, "fields CheckBox4=false\nload g.txt\n");
  EXPECT_TRUE(p.data.DataLoaded);
  EXPECT_TRUE(p.GroupList.empty());
  Script(p, ui, "fields CheckBox4=true\nload g.txt\n");
  // With the blocks read, entry 0 is AllData with every individual, followed by P and Q. The locus
  // sets likewise start with their own first entry before "S".
  ASSERT_EQ(p.GroupList.size(), 3u);
  EXPECT_EQ(p.GroupList[0].Members, (AStr20{"A", "B", "C"}));
  EXPECT_EQ(p.GroupList[2].Members, (AStr20{"C"}));
  ASSERT_EQ(p.LocusSetList.size(), 2u);
  EXPECT_EQ(p.LocusSetList[1].Name, "S");
  EXPECT_TRUE(Errors(ui).empty());
}

TEST(Load, ABadGroupsBlockGivesItsMessageAndLeavesTheDataLoaded) {
  ScratchDir dir;
  // In this file the [Groups] block has no "*" line before [LocusSets].
  WriteFile("g.txt", "A B\n1 0\n*\n[Groups]\nAllData/P= A;\n[LocusSets]\nS= Locus1;\n*\n");
  Program p;
  ScriptedUi ui;
  Script(p, ui, "load g.txt\n");
  EXPECT_EQ(Errors(ui), std::vector<std::string>{"Cannot read [Groups] block(1)"});
  EXPECT_TRUE(p.data.DataLoaded);
  ASSERT_EQ(p.GroupList.size(), 2u);
  EXPECT_EQ(p.GroupList[1].Name, "AllData/P");
  ASSERT_EQ(p.LocusSetList.size(), 2u) << "the locus sets are read all the same";
}

// ---- saving

TEST(Save, TheDefaultLayoutAndTheDialogs) {
  ScratchDir dir;
  Program p;
  p.data = MakeDataSet({"10", "01", "?1"}, {"Ind1", "Ind2", "Ind3"});
  ScriptedUi ui;
  // Nothing is queued for the dialog, so its initial name is taken and the data goes to
  // datafile.txt.
  RunMenu(p, ui, {"File", "Save DataMatrix"});
  ASSERT_EQ(ui.file_requests().size(), 1u);
  const FileDialogRequest& req = ui.file_requests()[0];
  EXPECT_TRUE(req.save);
  EXPECT_EQ(req.initial_name, "datafile.txt");
  EXPECT_EQ(req.default_ext, "txt");
  EXPECT_TRUE(req.overwrite_prompt);
  EXPECT_EQ(req.filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
  // Individuals in columns: each label and each score is followed by a space, and each line by CR
  // LF. Locus 1 reads Ind1 1, Ind2 0, Ind3 ?, giving "1 0 ?".
  EXPECT_EQ(ReadFile("datafile.txt"), "Ind1 Ind2 Ind3 \r\n1 0 ? \r\n0 1 1 \r\n*\r\n");
  EXPECT_EQ(ui.statuses().back(), "Saving DataMatrix to datafile.txt");
}

// CheckBox5 sets AmbiguityNegative, Edit1 the presence symbol and Edit3 the ambiguity symbol.
// Ind3's missing cell is then written "-n", while absence stays "0".
TEST(Save, AmbiguityNegativeAndOtherSymbolsThroughTheDialog) {
  ScratchDir dir;
  Program p;
  p.data = MakeDataSet({"10", "01", "?1"}, {"Ind1", "Ind2", "Ind3"});
  ScriptedUi ui;
  Script(p, ui,
         "choose out.txt\nfields CheckBox5=true Edit1=+ Edit3=n\nrun File > Save DataMatrix\n");
  EXPECT_EQ(ReadFile("out.txt"), "Ind1 Ind2 Ind3 \r\n+ 0 -n \r\n0 + + \r\n*\r\n");
  EXPECT_TRUE(p.settings.AmbiguityNegative);
}

// Cancelling the parameter form after the file was chosen leaves the old file untouched but keeps
// the form's values, so CheckBox3=false clears DelimitedData.
TEST(Save, CancellingTheParametersWritesNothingAndShowsNothing) {
  ScratchDir dir;
  WriteFile("out.txt", "earlier");
  Program p;
  p.data = MakeDataSet({"10"});
  ScriptedUi ui;
  ui.QueueFile("out.txt");
  ui.QueueFields({{"CheckBox3", "false"}});
  ui.QueueAnswer(Answer::Cancel);
  RunMenu(p, ui, {"File", "Save DataMatrix"});
  EXPECT_EQ(ReadFile("out.txt"), "earlier");
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.statuses().empty());
  EXPECT_FALSE(p.settings.DelimitedData) << "the dialog's values are kept";
}

// With no data set, the file holds only an empty header line and the "*" line.
TEST(Save, WithoutADataSet) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  RunMenu(p, ui, {"File", "Save DataMatrix"});
  EXPECT_EQ(ReadFile("datafile.txt"), "\r\n*\r\n");
}

TEST(Save, AFailedSaveKeepsTheEarlierFile) {
  ScratchDir dir;
  WriteFile("datafile.txt", "earlier");
  Program p;
  p.data = MakeDataSet({"10", "01"});
  // SetCell stores a cell code that the writer cannot turn into a symbol, so saving fails
  // part-way.
  p.data.SetCell(2, 2, 7);  // a code no valid data set holds
  ScriptedUi ui;
  RunMenu(p, ui, {"File", "Save DataMatrix"});
  EXPECT_EQ(Errors(ui),
            std::vector<std::string>{"Data Error. Could not complete saving of data file"});
  EXPECT_EQ(ReadFile("datafile.txt"), "earlier");
  EXPECT_TRUE(ui.statuses().empty());
  // The earlier file is kept, and no scratch file from the failed write remains beside it.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename(), "datafile.txt") << "no temporary file is left";

  // The second try, to a path in a missing folder, gives one error whose text names the path.
  ScriptedUi ui2;
  ui2.QueueFile("no/such/folder/x.txt");
  RunMenu(p, ui2, {"File", "Save DataMatrix"});
  ASSERT_EQ(Errors(ui2).size(), 1u) << "the platform's error text";
  EXPECT_NE(Errors(ui2)[0].find("no/such/folder"), std::string::npos);
}

// The block writer skips each list's first entry: only "AllData/P" and "S" are written, not
// AllData or AllLoci.
TEST(Save, GroupsAreWrittenWithIncludeGroups) {
  ScratchDir dir;
  Program p;
  p.data = MakeDataSet({"1", "0"}, {"A", "B"});
  p.GroupList = {{"AllData", {"A", "B"}, 1, 2}, {"AllData/P", {"A"}, 1, 1}};
  p.LocusSetList = {{"AllLoci", {"Locus1"}, 0, 1}, {"S", {"Locus1"}, 0, 1}};
  ScriptedUi ui;
  Script(p, ui, "choose g.txt\nrun File > Save DataMatrix\n");
  EXPECT_EQ(ReadFile("g.txt"),
            "A B \r\n1 0 \r\n*\r\n\r\n[Groups]\r\nAllData/P= A;\r\n*\r\n\r\n[LocusSets]\r\n"
            "S= Locus1;\r\n*\r\n");
  // With IncludeGroups off, only the data block is written.
  Script(p, ui, "choose h.txt\nfields CheckBox4=false\nrun File > Save DataMatrix\n");
  EXPECT_EQ(ReadFile("h.txt"), "A B \r\n1 0 \r\n*\r\n");
}

// Save, then load with the same parameters: the same data set and lists, in every form.
TEST(SaveAndLoad, RoundTripsInEveryForm) {
  // Each form is a set of dialog fields applied before saving; the empty form keeps every default.
  ScratchDir dir;
  const std::vector<std::string> forms = {
      "",
      "RadioGroup1=rows",
      "RadioGroup1=rows CheckBox2=true",
      "CheckBox2=true CheckBox3=false",
      "RadioGroup1=rows CheckBox3=false CheckBox1=false",
      "CheckBox3=false CheckBox1=false CheckBox2=false",
      "Edit1=+ Edit2=o Edit3=n Edit6=# CheckBox5=true",
      "RadioGroup1=rows Edit1=a Edit2=b Edit3=c CheckBox3=false CheckBox2=true",
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form);
    Program p;
    p.data = MakeDataSet({"10?1", "0011", "?1?0"}, {"North_1", "North_2", "South_1"},
                         {"L1", "L2", "L3", "L4"});
    p.GroupList = {{"AllData", p.data.IndivLabels, 1, 3},
                   {"AllData/North", {"North_1", "North_2"}, 1, 2},
                   {"AllData/South", {"South_1"}, 1, 1}};
    p.LocusSetList = {{"AllLoci", p.data.LocusLabels, 0, 4}, {"Odd", {"L1", "L3"}, 0, 2}};
    ScriptedUi ui;
    // The first form is empty, so its script has no "fields" line.
    const std::string fields = form.empty() ? "" : "fields " + form + "\n";
    Script(p, ui, "choose rt.txt\n" + fields + "run File > Save DataMatrix\n");
    ASSERT_TRUE(Errors(ui).empty()) << ::testing::PrintToString(Errors(ui));

    Program q;
    // The load reads the file with the settings the save wrote it with.
    q.settings = p.settings;  // the same parameters
    ScriptedUi ui2;
    Script(q, ui2, "load rt.txt\n");
    ASSERT_TRUE(Errors(ui2).empty()) << ::testing::PrintToString(Errors(ui2));
    // When a header is off, the labels are not saved, so the load makes default ones. The original
    // copy is then taken from those labels.
    DataSet expected = p.data;
    if (!p.settings.IndivHeader) expected.MakeDefaultIndivLabels();
    if (!p.settings.LocusHeader) expected.MakeDefaultLocusLabels();
    expected.TakeOriginalCopy();
    EXPECT_TRUE(SameDataSet(q.data, expected));
    // The three groups come back, and the locus sets come back as AllLoci and "Odd".
    ASSERT_EQ(q.GroupList.size(), 3u);
    EXPECT_EQ(q.GroupList[1].Members, p.GroupList[1].Members);
    EXPECT_EQ(q.GroupList[2].Name, "AllData/South");
    ASSERT_EQ(q.LocusSetList.size(), 2u);
    EXPECT_EQ(q.LocusSetList[1].Members, (AStr20{"L1", "L3"}));
  }
}

// ---- the example data

TEST(Examples, TheExampleLoadsWithTheDefaultSettings) {
  ScratchDir dir;
  // VELK_EXAMPLES names the folder of the example files.
  std::filesystem::copy_file(std::string(VELK_EXAMPLES) + "/example.txt", "example.txt");
  Program p;
  ScriptedUi ui;
  EXPECT_EQ(Script(p, ui, "load example.txt\n"), 0) << ::testing::PrintToString(Errors(ui));
  // The example file holds 40 individuals and 120 loci, with some missing cells.
  EXPECT_EQ(p.data.IndivCount, 40);
  EXPECT_EQ(p.data.LocusCount, 120);
  EXPECT_GT(p.data.OrigMatrix.size(), 0u);
  size_t missing = 0;
  for (uint8_t c : p.data.DataMatrix) missing += c == kMissing;
  EXPECT_GT(missing, 0u);
  ASSERT_GE(p.GroupList.size(), 6u);
  EXPECT_EQ(LevelCount(p.GroupList), 3u);
  ASSERT_GE(p.LocusSetList.size(), 2u);
}

// The demo script loads the example, removes loci with much missing data, and saves the data with
// individuals in rows as example_rows.txt.
TEST(Examples, TheDemoRemovesLociWithMuchMissingDataAndSavesIndividualsInRows) {
  ScratchDir dir;
  const std::string examples = VELK_EXAMPLES;
  std::filesystem::copy_file(examples + "/example.txt", "example.txt");
  std::ifstream script(examples + "/demo.velk", std::ios::binary);
  ASSERT_TRUE(script.good());
  Program p;
  ScriptedUi ui;
  std::ostringstream err;
  ASSERT_EQ(RunScript(p, ui, script, err), 0) << err.str() << ::testing::PrintToString(Errors(ui));
  // Some loci are removed, but more than 90 of the 120 remain.
  const uint16_t kept = p.data.LocusCount;
  EXPECT_LT(kept, 120);
  EXPECT_GT(kept, 90);
  // Each kept locus has at most 40 × 0.25 = 10 missing cells.
  for (unsigned l = 1; l <= kept; ++l)
    EXPECT_LE(p.data.CountInLocus(l, kMissing), 40 * 0.25) << p.data.LocusLabels[l - 1];

  // The saved file has one line per individual, names first, and loads back as the same data.
  const std::string saved = ReadFile("example_rows.txt");
  // The first line is a header of locus names, and each following line begins with an individual's
  // name, such as P1N01.
  EXPECT_EQ(saved.substr(0, 6), "Locus1") << "a header line of locus names";
  EXPECT_NE(saved.find("\r\nP1N01 "), std::string::npos);
  // Loading the saved file with the demo's settings must give back the same data set and all six
  // groups.
  Program q;
  q.settings = p.settings;
  ScriptedUi ui2;
  std::istringstream load("load example_rows.txt\n");
  ASSERT_EQ(RunScript(q, ui2, load, err), 0) << ::testing::PrintToString(Errors(ui2));
  DataSet expected = p.data;
  expected.MatrixSize = static_cast<int64_t>(expected.DataMatrix.size());  // as a load sets it
  expected.TakeOriginalCopy();
  EXPECT_TRUE(SameDataSet(q.data, expected));
  EXPECT_EQ(q.GroupList.size(), 6u);
}

}  // namespace
}  // namespace velk
