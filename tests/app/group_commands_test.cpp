// Group and locus-set selection in use: the "Select Group &Only" items, selections ended before a
// command replaces the data set, and similarity matrices refused once the selection changed.
#include <gtest/gtest.h>

#include "app/batch/scripted_ui.h"
#include "app/commands/similarity.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "core/selection.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

dsfilterrec Entry(const std::string& name, AStr20 members, uint8_t kind = 1) {
  const auto count = static_cast<uint16_t>(members.size());
  return dsfilterrec{name, std::move(members), kind, count};
}

// OTU1..OTU4 by loci Locus1..Locus3, with groups Pop1 (OTU1, OTU3) and Pop2 (OTU4) and the locus
// set S (Locus2, Locus3).
void FourWithGroups(Program& p) {
  SetData(p, {"100", "010", "011", "1?1"});
  p.GroupList = {Entry("AllData", p.data.IndivLabels), Entry("AllData/Pop1", {"OTU3", "OTU1"}),
                 Entry("AllData/Pop2", {"OTU4"})};
  p.LocusSetList = {Entry("AllLoci", p.data.LocusLabels, 0), Entry("S", {"Locus2", "Locus3"}, 0)};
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

// Every command that replaces the data set first brings back the whole of it.
TEST(SelectGroupOnly, ReplacingCommandsEndTheSelection) {
  const std::vector<std::vector<std::string>> commands = {
      {"DataMatrix", "Restore Original Matrix"},
      {"DataMatrix", "Replace Missing Data"},
      {"DataMatrix", "Remove Loci...", "Monomorphic Presences"},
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
      if (command.back() != "Monomorphic Presences") {
        EXPECT_EQ(p.data.LocusCount, 3) << command.back();
      }
    }
  }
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

}  // namespace
}  // namespace velk
