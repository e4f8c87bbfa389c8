// "&hindex": the individual and parental files, the filter dialog, the group selected before
// kept, and the refusals.
#include <gtest/gtest.h>

#include "app/batch/scripted_ui.h"
#include "core/selection.h"
#include "export_test_util.h"

namespace velk {
namespace {

using namespace velk::testing;

// P1: two individuals, P2: four, T: the two to be tested.
void Hybrids(Program& p) {
  // Three loci per individual; t1's second cell and the parents' missing cells are the ones the
  // fraction cases below turn on.
  SetNamedData(p, {{"p1a", "11?"},
                   {"p1b", "10?"},
                   {"q1", "100"},
                   {"q2", "000"},
                   {"q3", "0?0"},
                   {"q4", "000"},
                   {"t1", "1?0"},
                   {"t2", "011"}});
  // After AllData these take indices 1 (P1), 2 (P2) and 3 (T); the tests below select index 2 and
  // alter index 3 by these numbers.
  SetGroups(p, {{"AllData/P1", {"p1a", "p1b"}},
                {"AllData/P2", {"q1", "q2", "q3", "q4"}},
                {"AllData/T", {"t1", "t2"}}});
}

void RunHindex(Program& p, ScriptedUi& ui) {
  ui.QueueFile("hx.txt");
  // The two parental boxes are answered by index, 1 and 2, which the parental file names as P1 and
  // P2; the tested box is answered by the group's name.
  ui.QueueFields({{"ComboBox1", "1"}, {"ComboBox2", "2"}, {"ComboBox3", "AllData/T"}});
  RunMenu(p, ui, {"File", "Export", "hindex"});
}

TEST(Hindex, TheIndividualAndParentalFiles) {
  // The parents' missing cells become all presences, then all absences (no draws either way).
  const std::pair<double, std::vector<std::string>> cases[] = {
      {1.0,
       {"L1 # D 1.000000000 0.250000000", "L2 # D 0.500000000 0.250000000",
        "L3 # D 1.000000000 0.000000000"}},
      {0.0,
       {"L1 # D 1.000000000 0.250000000", "L2 # D 0.500000000 0.000000000",
        "L3 # D 0.000000000 0.000000000"}},
  };
  // Worked numbers: at L2, P1 holds 1 and 0, giving 0.5. P2 holds 0, 0, ? and 0, giving 1/4 = 0.25
  // when the missing cell counts as a presence, and 0 when it counts as an absence. At L3, P1's
  // two missing cells give 1.0 or 0.0.
  for (const auto& [fraction, rows] : cases) {
    ScratchDir dir;
    Program p;
    Hybrids(p);
    p.settings.MDRPresenceFraction = fraction;
    ScriptedUi ui;
    RunHindex(p, ui);
    EXPECT_TRUE(ErrorsShown(ui).empty()) << ::testing::PrintToString(ErrorsShown(ui));
    // t1's missing L2 cell is written NA, so the tested group's cells are never filled in the way
    // the parents' are.
    EXPECT_EQ(ReadFile("hx_indiv.txt"),
              Lines({"Individual", "AllData/T # t1 t2 ", "L1 # 1 0 ", "L2 # NA 1 ", "L3 # 0 1 "}));
    std::vector<std::string> parents = {"Parental", "AllData/P1 AllData/P2 #"};
    parents.insert(parents.end(), rows.begin(), rows.end());
    EXPECT_EQ(ReadFile("hx_parents.txt"), Lines(parents)) << "fraction " << fraction;
    // Only the "_indiv" and "_parents" files derived from the chosen name appear.
    EXPECT_FALSE(std::filesystem::exists("hx.txt")) << "only the two derived files";
    EXPECT_EQ(ui.statuses(),
              std::vector<std::string>{"EXPERIMENTAL - Exported Hindex files to hx.txt plus "
                                       "\"_indiv\"/\"_parents\" suffixes"});
    // After the export, group 0 (AllData) is current again and all eight individuals are loaded.
    EXPECT_EQ(p.data.CurrentGroup, 0);
    EXPECT_EQ(p.data.IndivCount, 8) << "the whole data set is back";
  }
}

TEST(Hindex, TheDialogListsEveryGroupWithTheFirstAfterAllDataChosen) {
  ScratchDir dir;
  Program p;
  Hybrids(p);
  p.settings.ShowFullDataPath = false;
  ScriptedUi ui;
  // Nothing is queued, so the file dialog's default name and the filter form's unanswered lists
  // are used.
  RunMenu(p, ui, {"File", "Export", "hindex"});
  ASSERT_EQ(ui.file_requests().size(), 1u);
  EXPECT_EQ(ui.file_requests()[0].initial_name, "export_hindex.txt");
  EXPECT_EQ(ui.file_requests()[0].title, "Select Base File Name To Export Hindex Data To...");
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"hindex export filter"});
  // Unanswered, every list keeps P1: P1 is parent twice and the group tested.
  const std::string head = Lines({"Individual", "AllData/P1 # p1a p1b "});
  // The default name gets "_indiv" inserted before its extension.
  EXPECT_EQ(ReadFile("export_hindex_indiv.txt").substr(0, head.size()), head);
}

TEST(Hindex, TheGroupSelectedBeforeStaysSelected) {
  ScratchDir dir;
  Program p;
  Hybrids(p);
  RecordingReporter quiet;
  // Index 2 is P2, so only q1 to q4 are loaded before the export starts.
  ASSERT_TRUE(SelectGroup(p.data, p.GroupList, 2, quiet));
  ScriptedUi ui;
  RunHindex(p, ui);
  EXPECT_TRUE(ErrorsShown(ui).empty());
  EXPECT_EQ(p.data.CurrentGroup, 2);
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"q1", "q2", "q3", "q4"}));
  const std::string head = Lines({"Individual", "AllData/T # t1 t2 "});
  // T's members are written even though none of them is in the selected P2.
  EXPECT_EQ(ReadFile("hx_indiv.txt").substr(0, head.size()), head);
}

TEST(Hindex, RefusalsAndCancelWriteNothing) {
  {
    ScratchDir dir;
    Program p;
    Hybrids(p);
    // Only AllData is left, so the export stops before the file dialog is shown.
    p.GroupList.resize(1);
    ScriptedUi ui;
    RunMenu(p, ui, {"File", "Export", "hindex"});
    EXPECT_EQ(ErrorsShown(ui),
              std::vector<std::string>{"At least 2 groups must be defined to use this feature!"});
    EXPECT_TRUE(ui.file_requests().empty());
  }
  {
    ScratchDir dir;
    Program p;
    Hybrids(p);
    ScriptedUi ui;
    ui.QueueFile("hx.txt");
    // The queued Cancel ends the export after the file name is chosen, so nothing is written and
    // no status is shown.
    ui.QueueAnswer(Answer::Cancel);
    RunMenu(p, ui, {"File", "Export", "hindex"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(ui.statuses().empty());
  }
  {
    // A member without an individual: the selection's own message, no file, nothing changed.
    ScratchDir dir;
    Program p;
    Hybrids(p);
    // Index 3 is T; MemberCount is raised to stay in step with Members.
    p.GroupList[3].Members.push_back("gone");
    ++p.GroupList[3].MemberCount;
    ScriptedUi ui;
    RunHindex(p, ui);
    ASSERT_EQ(ErrorsShown(ui).size(), 1u);
    // rfind at position 0 is a prefix test, so only the start of the selection's message is fixed.
    EXPECT_EQ(ErrorsShown(ui)[0].rfind("Ordering Filter/Indiv failed.", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(ui.statuses().empty());
    // The failed selection leaves AllData current with every individual loaded.
    EXPECT_EQ(p.data.CurrentGroup, 0);
    EXPECT_EQ(p.data.IndivCount, 8);
  }
}

}  // namespace
}  // namespace velk
