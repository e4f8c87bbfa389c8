// Group and locus-set selection in use: the "Select Group &Only" items, selections ended before a
// command replaces the data set, and similarity matrices refused once the selection changed.
#include <gtest/gtest.h>

#include "app/batch/scripted_ui.h"
#include "app/commands/similarity.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "core/profiles.h"
#include "core/selection.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

// OTU1..OTU4 by loci Locus1..Locus3, with groups Pop1 (OTU1, OTU3) and Pop2 (OTU4) and the locus
// set S (Locus2, Locus3).
void FourWithGroups(Program& p) {
  SetData(p, {"100", "010", "011", "1?1"});
  p.GroupList = {GroupEntry("AllData", p.data.IndivLabels),
                 GroupEntry("AllData/Pop1", {"OTU3", "OTU1"}),
                 GroupEntry("AllData/Pop2", {"OTU4"})};
  p.LocusSetList = {GroupEntry("AllLoci", p.data.LocusLabels, 0),
                    GroupEntry("S", {"Locus2", "Locus3"}, 0)};
}

TEST(SelectGroupOnly, StatusTextsAndTheDataSetLeft) {
  Program p;
  ScriptedUi ui;
  FourWithGroups(p);
  geh(p, ui, 1);
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"OTU1", "OTU3"}));
  geh(p, ui, 1);  // already selected: nothing changes, the status is still written
  geh(p, ui, 2);
  EXPECT_EQ(p.data.IndivLabels, LabelList{"OTU4"});
  geh(p, ui, 0);
  EXPECT_EQ(p.data.IndivCount, 4);
  EXPECT_EQ(ui.statuses(),
            (std::vector<std::string>{
                "Group selected: AllData/Pop1", "Group selected: AllData/Pop1",
                "Group selected: AllData/Pop2", "Entire data set (AllData) selected"}));
  EXPECT_TRUE(ui.messages().empty());
}

TEST(SelectGroupOnly, AFailedSelectionStillWritesItsStatus) {
  Program p;
  ScriptedUi ui;
  FourWithGroups(p);
  p.GroupList[2].Members = {"OTU9"};
  geh(p, ui, 2);
  EXPECT_EQ(p.data.CurrentGroup, 0);
  EXPECT_EQ(p.data.IndivCount, 4);
  EXPECT_EQ(ui.LastMessage("Error").rfind("Ordering Filter/Indiv failed.", 0), 0u);
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Group selected: AllData/Pop2"});
}

TEST(SelectGroupOnly, NoDataOrALeftOverItemDoesNothing) {
  Program p;
  ScriptedUi ui;
  RunMenu(p, ui, {"DataMatrix", "Select Group Only", "AllData"});
  geh(p, ui, 3);
  EXPECT_TRUE(ui.statuses().empty());
  FourWithGroups(p);
  geh(p, ui, 3);  // beyond the end of the list
  EXPECT_TRUE(ui.statuses().empty());
  p.GroupList.clear();
  RunMenu(p, ui, {"DataMatrix", "Select Group Only", "AllData"});
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Entire data set (AllData) selected"});
}

TEST(SelectGroupOnly, GroupItemsByCaptionAfterARebuild) {
  Program p;
  ScriptedUi ui;
  FourWithGroups(p);
  p.settings.ShowFullDataPath = false;
  RebuildGroupMenu(p, ui);
  EXPECT_EQ(ui.group_menu(), (std::vector<std::string>{"Pop1", "Pop2"}));
  EXPECT_TRUE(RunGroupMenuItem(p, ui, {"DataMatrix", "Select Group Only", "pop2"}));
  EXPECT_EQ(p.data.CurrentGroup, 2);
  EXPECT_FALSE(RunGroupMenuItem(p, ui, {"DataMatrix", "Select Group Only", "Pop3"}));
  EXPECT_FALSE(RunGroupMenuItem(p, ui, {"Analysis", "Select Group Only", "Pop1"}));
}

// The submenu follows the group list of the data set just loaded, without the Group Manager:
// a script selects a group of the file right after "load", and the items of an earlier file
// are gone after the next.
TEST(SelectGroupOnly, TheSubmenuIsRebuiltAtEveryLoad) {
  ScratchDir dir;
  testing::WriteFile(
      "one.txt", "A B C\n1 0 1\n0 1 1\n*\n\n[Groups]\nAllData/P01= A, C;\nAllData/P02= B;\n*\n");
  testing::WriteFile("two.txt", "X Y\n1 0\n*\n\n[Groups]\nAllData/Q1= Y;\n*\n");
  Program p;
  ScriptedUi ui;
  const testing::ScriptRun run = testing::RunScriptText(
      p, ui, "load one.txt\nrun DataMatrix > Select Group Only > AllData/P01\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ui.group_menu(), (std::vector<std::string>{"AllData/P01", "AllData/P02"}));
  EXPECT_EQ(ui.statuses().back(), "Group selected: AllData/P01");
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "C"}));

  testing::RunScriptText(p, ui, "load two.txt\n");
  EXPECT_EQ(ui.group_menu(), std::vector<std::string>{"AllData/Q1"});
  EXPECT_EQ(
      testing::RunScriptText(p, ui, "run DataMatrix > Select Group Only > AllData/P01\n").status,
      2);
  EXPECT_EQ(
      testing::RunScriptText(p, ui, "run DataMatrix > Select Group Only > AllData/Q1\n").status, 0);
  EXPECT_EQ(p.data.IndivLabels, LabelList{"Y"});
}

// Every command that replaces the data set first brings back the whole of it.
TEST(SelectGroupOnly, ReplacingCommandsEndTheSelection) {
  const std::vector<std::vector<std::string>> commands = {
      {"DataMatrix", "Restore Original Matrix"},
      {"DataMatrix", "Replace Missing Data"},
  };
  for (const auto& command : commands) {
    for (bool locus_set : {false, true}) {
      Program p;
      ScriptedUi ui;
      FourWithGroups(p);
      if (locus_set) ApplyLocusSet(p, ui, 0, 1);
      geh(p, ui, 1);
      RunMenu(p, ui, command);
      EXPECT_EQ(p.data.CurrentGroup, 0) << command.back();
      EXPECT_EQ(p.CurrentLocusSet, 0) << command.back();
      EXPECT_EQ(p.data.IndivCount, 4) << command.back();
      EXPECT_TRUE(p.data.FullMatrix.empty() && p.data.FullIndivLabels.empty());
      EXPECT_TRUE(p.data.LociFullMatrix.empty() && p.data.LociFullLocusLabels.empty());
      EXPECT_TRUE(p.data.Consistent()) << command.back();
      EXPECT_EQ(p.data.LocusCount, 3) << command.back();
    }
  }
}

// OTU1 110, OTU2 000, OTU3 011, OTU4 1?1 (loci along each string): no locus of the whole data
// set is monomorphic, but Locus2 is within Pop1 (OTU1, OTU3), where it is 1 in both.
void MonomorphicOnlyInPop1(Program& p) {
  SetData(p, {"110", "000", "011", "1?1"});
  p.GroupList = {GroupEntry("AllData", p.data.IndivLabels),
                 GroupEntry("AllData/Pop1", {"OTU1", "OTU3"})};
}

// The data set after returning to AllData: every individual, Locus2 gone from all of them.
void ExpectWholeWithoutLocus2(Program& p, Ui& ui) {
  geh(p, ui, 0);
  EXPECT_EQ(p.data.CurrentGroup, 0);
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"OTU1", "OTU2", "OTU3", "OTU4"}));
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"Locus1", "Locus3"}));
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 1, 1}));
  EXPECT_TRUE(p.data.Consistent());
}

// "Yes" to the monomorphic warning with a group selected removes the loci monomorphic within the
// group, from the group and from the whole data set kept aside, and the index reported and
// written is the group's: two loci of one presence each, I = log2(2) = 1.
TEST(SelectGroupOnly, ShannonsRemovalActsOnTheSelectedGroup) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  MonomorphicOnlyInPop1(p);
  geh(p, ui, 1);
  ui.QueueAnswer(Answer::Yes);
  ui.QueueAnswer(Answer::Yes);
  RunMenu(p, ui, {"Analysis", "Shannon's Index"});
  EXPECT_FALSE(ui.LastMessage("Data Warning").empty());
  EXPECT_EQ(p.data.CurrentGroup, 1) << "the group stays selected";
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"OTU1", "OTU3"}));
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"Locus1", "Locus3"}));
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{1, 0, 0, 1}));
  EXPECT_EQ(p.data.FullIndivCount, 4);
  EXPECT_EQ(p.data.FullMatrix.size(), 8u);
  EXPECT_EQ(ui.LastMessage("Shannon's Diversity Index").rfind("I= 1.000000000\r\n", 0), 0u);
  EXPECT_NE(testing::ReadFile("analysis.txt").find("\r\nI =       1.000000000\r\n"),
            std::string::npos);
  for (const auto& s : ui.statuses()) EXPECT_NE(s, kAllDataSelected) << "no switch to AllData";
  ExpectWholeWithoutLocus2(p, ui);
}

// The removal commands of "Remove Loci..." do the same; those of "Remove Individuals..." are
// refused while a group is selected, with a message naming it, before any dialog.
TEST(SelectGroupOnly, RemovalsUnderASelectedGroup) {
  Program p;
  ScriptedUi ui;
  MonomorphicOnlyInPop1(p);
  geh(p, ui, 1);
  RunMenu(p, ui, {"DataMatrix", "Remove Loci...", "Monomorphic..."});
  EXPECT_EQ(ui.statuses().back(), "Removing 1 monomorphic loci");
  EXPECT_EQ(p.data.CurrentGroup, 1);
  EXPECT_EQ(p.data.LocusCount, 2);

  const DataSet before = p.data;
  for (const char* item :
       {"With Missing Data...", "With Band Frequency Below...", "With Band Frequency Above..."}) {
    RunMenu(p, ui, {"DataMatrix", "Remove Individuals...", item});
    EXPECT_EQ(ui.LastMessage("Error"),
              "Individuals cannot be removed while the group AllData/Pop1 is selected. Select "
              "\"AllData\" under \"Select Group Only\" first.")
        << item;
  }
  EXPECT_TRUE(ui.forms_shown().empty());
  EXPECT_EQ(p.data.DataMatrix, before.DataMatrix);
  EXPECT_EQ(p.data.FullMatrix, before.FullMatrix);
  ExpectWholeWithoutLocus2(p, ui);
}

TEST(SelectGroupOnly, AMatrixMadeBeforeTheSelectionChangedIsRefused) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  FourWithGroups(p);
  RunMenu(p, ui, {"Analysis", "Standard Similarity"});
  ASSERT_NE(CurrentMatrixFor(p, ui), nullptr);
  ApplyLocusSet(p, ui, 0, 1);  // same individuals, other loci
  EXPECT_EQ(CurrentMatrixFor(p, ui), nullptr);
  EXPECT_NE(ui.LastMessage("Error").find("was computed for another data set"), std::string::npos);
  RunMenu(p, ui, {"Analysis", "Standard Similarity"});
  EXPECT_NE(CurrentMatrixFor(p, ui), nullptr);
  geh(p, ui, 1);
  geh(p, ui, 0);
  EXPECT_EQ(CurrentMatrixFor(p, ui), nullptr);
}

// Choosing the group already current, or a group that cannot be selected, changes nothing: the
// matrix stays current and the record notes no change of the selection.
TEST(SelectGroupOnly, NoChangeOfSelectionKeepsTheMatrixAndTheRecord) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  FourWithGroups(p);
  p.GroupList[2].Members = {"OTU9"};
  const auto check = [&](size_t item, const char* what) {
    RunMenu(p, ui, {"Analysis", "Standard Similarity"});
    ASSERT_NE(CurrentMatrixFor(p, ui), nullptr) << what;
    const std::vector<std::string> filters = p.record.filters;
    geh(p, ui, item);
    EXPECT_EQ(p.record.filters, filters) << what;
    EXPECT_NE(CurrentMatrixFor(p, ui), nullptr) << what;
  };
  check(0, "AllData again");
  check(2, "a failed selection");
  geh(p, ui, 1);
  check(1, "the selected group again");
}

TEST(BandProfiles, CellsFromPresencesAbsencesAndMissingData) {
  // Per locus: the cells of one group, its additive and its fixed profile.
  struct Case {
    std::vector<uint8_t> cells;
    uint8_t additive, fixed;
  } cases[] = {
      {{1, 0, 9}, 1, 0},  // an absence: never fixed
      {{1, 9, 9}, 1, 0},  // one presence, two missing
      {{1, 1, 9, 9}, 1, 0}, {{1, 1, 9}, 1, 1}, {{1, 1, 1}, 1, 1}, {{0, 9, 9}, 0, 0}, {{9}, 0, 0},
  };
  for (const auto& c : cases) {
    const auto n = static_cast<uint16_t>(c.cells.size());
    EXPECT_EQ(AdditiveProfile(c.cells, n, 1), std::vector<uint8_t>{c.additive});
    EXPECT_EQ(FixedProfile(c.cells, n, 1), std::vector<uint8_t>{c.fixed});
  }
}

TEST(BandProfiles, GroupsOfEveryLevelBecomeTheIndividuals) {
  Program p;
  ScriptedUi ui;
  // Locus 1 as in the example: G1 = OTU1..OTU3 with 1, 0, 9; G2 = OTU4..OTU6 with 1, 9, 9.
  SetData(p, {"11", "01", "?1", "10", "?0", "?1"});
  p.GroupList = {
      GroupEntry("AllData", p.data.IndivLabels), GroupEntry("AllData/A", {"OTU1", "OTU2", "OTU3"}),
      GroupEntry("AllData/A/x", {"OTU3"}), GroupEntry("AllData/B", {"OTU6", "OTU5", "OTU4"})};
  geh(p, ui, 2);
  const DataSet before = p.data;
  RunMenu(p, ui, {"DataMatrix", "Group-based Profiles", "Additive Band Profile"});
  EXPECT_EQ(p.data.CurrentGroup, 0);
  EXPECT_EQ(p.data.IndivLabels, (LabelList{"A", "x", "B"}));
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{1, 0, 1, 1, 1, 1}));
  EXPECT_TRUE(p.data.Consistent());
  EXPECT_EQ(p.data.OrigMatrix, before.OrigMatrix);
  EXPECT_EQ(ui.LastMessage("Additive Band Profile"),
            "EXPERIMENTAL: Additive Band Profile generated. This is now your current datamatrix "
            "(AllData)");
  EXPECT_EQ(ui.statuses().back(), "Generated Additive Band Profile");
  // Old groups no longer name individuals of the data set.
  geh(p, ui, 1);
  EXPECT_EQ(ui.LastMessage("Error").rfind("Ordering Filter/Indiv failed.", 0), 0u);
  RunMenu(p, ui, {"DataMatrix", "Restore Original Matrix"});
  RunMenu(p, ui, {"DataMatrix", "Group-based Profiles", "Fixed Band Profile"});
  EXPECT_EQ(p.data.DataMatrix, (std::vector<uint8_t>{0, 0, 0, 1, 1, 0}));
  EXPECT_EQ(ui.statuses().back(), "Generated Fixed Band Profile");
}

TEST(BandProfiles, NothingWithoutGroupsAndAStopOnAGroupThatFails) {
  Program p;
  ScriptedUi ui;
  FourWithGroups(p);
  const DataSet loaded = p.data;
  p.GroupList.resize(1);
  RunMenu(p, ui, {"DataMatrix", "Group-based Profiles", "Fixed Band Profile"});
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.statuses().empty());
  FourWithGroups(p);
  p.GroupList[2].Members = {"ghost"};
  RunMenu(p, ui, {"DataMatrix", "Group-based Profiles", "Fixed Band Profile"});
  EXPECT_EQ(ui.LastMessage("Error").rfind("Ordering Filter/Indiv failed.", 0), 0u);
  EXPECT_EQ(p.data.IndivLabels, loaded.IndivLabels);
  EXPECT_EQ(p.data.DataMatrix, loaded.DataMatrix);
}

TEST(BandProfiles, UnderALocusSetTheProfilesKeepItsLoci) {
  Program p;
  ScriptedUi ui;
  FourWithGroups(p);
  ApplyLocusSet(p, ui, 0, 1);
  RunMenu(p, ui, {"DataMatrix", "Group-based Profiles", "Additive Band Profile"});
  EXPECT_EQ(p.data.LocusLabels, (LabelList{"Locus2", "Locus3"}));
  EXPECT_EQ(p.CurrentLocusSet, 0);
  EXPECT_TRUE(p.data.LociFullMatrix.empty());
  // Nothing of the old individuals can come back with the loci.
  RunMenu(p, ui, {"DataMatrix", "Remove Loci...", "Monomorphic Presences"});
  EXPECT_TRUE(p.data.Consistent());
  EXPECT_EQ(p.data.IndivCount, 2);
}

}  // namespace
}  // namespace velk
