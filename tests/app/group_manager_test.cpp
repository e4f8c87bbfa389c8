// The Group Manager: its model's handlers, the command around it, and velk-batch scripts that
// define groups and locus sets, select them, analyse and restore the data set.
#include "app/group_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/group_selection.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;
using testing::WriteFile;

// I1..I4 by loci L1..L4, the lists built as the command builds them.
struct Fixture {
  // Each string passed to SetData is one individual's row over four loci, with '?' as I4's unknown
  // at L2. The labels are set before the builders run so that the AllData group and AllLoci set
  // they put at index 0 carry I1..I4 and L1..L4.
  Fixture() {
    SetData(p, {"1100", "0110", "0011", "1?01"});
    p.data.IndivLabels = {"I1", "I2", "I3", "I4"};
    p.data.LocusLabels = {"L1", "L2", "L3", "L4"};
    // Any message from the two builders goes to this reporter and not to the scripted UI, so the
    // tests start with no messages recorded.
    RecordingReporter r;
    BuildAllData(p.GroupList, p.data, p.ManagerGroup, r);
    BuildAllLoci(p.LocusSetList, p.data, p.CurrentLocusSet, r);
  }
  using RecordingReporter = testing::RecordingReporter;
  Program p;
  ScriptedUi ui;
};

// The mask is rebuilt to the list's length, all false, and then every entry equal to a given name
// is ticked. A name not in the list is ignored, and a name listed twice ticks each copy.
void Select(std::vector<bool>& selected, const std::vector<std::string>& items,
            const std::vector<std::string>& names) {
  selected.assign(items.size(), false);
  for (const auto& n : names)
    for (size_t k = 0; k < items.size(); ++k)
      if (items[k] == n) selected[k] = true;
}

// A sub-set of the group shown, made with ">>" and "Accept sub-set".
void Accept(GroupManager& m, const std::vector<std::string>& members, const std::string& name) {
  // The order matters: the selection must be in place before Button1 moves it to ListBox2, and the
  // name must be in Edit1 before Button3 accepts the sub-set.
  Select(m.ListBox1Selected, m.ListBox1, members);
  m.Button1Click();
  m.Edit1 = name;
  m.Button3Click();
}

// Open fills the controls from the program's lists. Label6 counts the shown group's individuals
// (4), Label7 counts the still empty sub-set list, and Label12 counts the ticked loci, all four at
// the start.
TEST(GroupManagerModel, OpeningFillsTheControls) {
  Fixture f;
  GroupManager m(f.p, f.ui);
  m.Open();
  EXPECT_EQ(m.ComboBox1Items, std::vector<std::string>{"AllData"});
  EXPECT_EQ(m.ComboBox1Text, "AllData");
  EXPECT_EQ(m.Label3, "AllData");
  EXPECT_EQ(m.Label6, "n= 4");
  EXPECT_EQ(m.Label7, "n= 0");
  EXPECT_EQ(m.ListBox1, (std::vector<std::string>{"I1", "I2", "I3", "I4"}));
  EXPECT_EQ(m.Label11, "AllLoci");
  EXPECT_EQ(m.Label12, "n= 4");
  EXPECT_EQ(m.CheckListBox1Checked, std::vector<bool>(4, true));
  EXPECT_EQ(m.ComboBox2Items, std::vector<std::string>{"AllLoci"});
  EXPECT_TRUE(m.CheckBox1);
}

TEST(GroupManagerModel, Pop1BecomesAllDataSlashPop1AndReachesTheSubmenu) {
  // The same script runs under both path settings. The stored name always carries the full path,
  // and only the group menu's entry follows the setting.
  for (bool full_path : {true, false}) {
    Fixture f;
    f.p.settings.ShowFullDataPath = full_path;
    // The dialog takes the queued fields in order: select, move across, name, accept, then OK
    // writes the working lists back to the program.
    f.ui.QueueFields({{"ListBox1", "I1,I3"},
                      {"Button1", "press"},
                      {"Edit1", "Pop 1"},
                      {"Button3", "press"},
                      {"OKBtn", "press"}});
    RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
    ASSERT_EQ(f.p.GroupList.size(), 2u);
    // "Pop 1" loses its blank and gains the prefix of the group it was taken from.
    EXPECT_EQ(f.p.GroupList[1].Name, "AllData/Pop1");
    EXPECT_EQ(f.p.GroupList[1].Members, (AStr20{"I1", "I3"}));
    EXPECT_EQ(f.p.GroupList[1].MemberCount, 2);
    EXPECT_EQ(f.p.GroupList[1].Kind, 1);
    EXPECT_EQ(f.ui.group_menu(), std::vector<std::string>{full_path ? "AllData/Pop1" : "Pop1"});
    EXPECT_EQ(f.ui.statuses(), std::vector<std::string>{"Calling Group Manager"});
  }
}

TEST(GroupManagerModel, SubSetsOfSubSetsAndTheirLevel) {
  Fixture f;
  f.p.settings.ShowFullDataPath = false;
  GroupManager m(f.p, f.ui);
  m.Open();
  Accept(m, {"I1", "I2", "I3"}, "Pop1");
  // Showing index 1 makes the next sub-set come from Pop1's three members, not from all four
  // individuals.
  m.NewGrpSlection(1);
  EXPECT_EQ(m.Label3, "Pop1");
  EXPECT_EQ(m.ListBox1, (std::vector<std::string>{"I1", "I2", "I3"}));
  Accept(m, {"I2"}, "North");
  // The three working groups are AllData, Pop1 and North.
  ASSERT_EQ(m.WorkGroups.size(), 3u);
  EXPECT_EQ(m.WorkGroups[2].Name, "Pop1/North");  // the display name is the prefix
  EXPECT_EQ(m.ComboBox1Text, "Pop1");             // the parent stays shown
  m.CheckBox1 = true;
  // The stored names keep the prefix shown when each group was made: Pop1 was taken from
  // "AllData", North from "Pop1". Switching to full paths writes the setting and relists them, and
  // North's name is not rewritten.
  m.TogglePathFormat();
  EXPECT_TRUE(f.p.settings.ShowFullDataPath);
  EXPECT_EQ(m.ComboBox1Items, (std::vector<std::string>{"AllData", "AllData/Pop1", "Pop1/North"}));
}

// Each case must raise exactly the listed error and leave the number of working groups and locus
// sets unchanged.
TEST(GroupManagerModel, RefusalsLeaveTheWorkingCopiesAsTheyWere) {
  Fixture f;
  GroupManager m(f.p, f.ui);
  m.Open();
  Accept(m, {"I1"}, "Pop1");
  m.NewGrpSlection(1);
  struct Case {
    std::function<void()> act;
    std::string message;
  } cases[] = {
      {[&] { Accept(m, {"I1"}, "Pop1"); }, "Proposed group name already exits"},
      {[&] { Accept(m, {"I1"}, "AllData"); }, "Proposed group name already exits"},
      {[&] { Accept(m, {"I1"}, " ./ "); }, "You must enter a name for your group"},
      {[&] {
         // Index 0 is AllData, the one group that can't be deleted.
         m.NewGrpSlection(0);
         m.Button4Click();
       },
       "\"AllData\" cannot be deleted from the Group Manager, because\r\nit is not a sub-set of "
       "your data-set, but the entire current data-set."},
      {[&] {
         // "::" reduces to an empty locus set name.
         m.Edit2 = "::";
         m.Button5Click();
       },
       "You need to provide a valid name for your locus set"},
      {[&] {
         // Group and locus set names are checked against each other, so AllLoci is refused with
         // the group message.
         m.Edit2 = "AllLoci";
         m.Button5Click();
       },
       "Proposed group name already exits"},
      {[&] { m.Button6Click(); }, "\"AllLoci\" cannot be deleted from the Group Manager"},
  };
  for (const auto& c : cases) {
    // These copies are taken before each action so its effect can be measured on its own.
    const TDynFilterArray groups = m.WorkGroups, sets = m.WorkLocusSets;
    c.act();
    EXPECT_EQ(f.ui.LastMessage("Error"), c.message);
    EXPECT_EQ(m.WorkGroups.size(), groups.size()) << c.message;
    EXPECT_EQ(m.WorkLocusSets.size(), sets.size()) << c.message;
  }
  // Nothing to accept or add: no message at all.
  const size_t shown = f.ui.messages().size();
  m.Edit1 = "Empty";
  m.Button3Click();
  m.Button8Click();
  m.Edit2 = "none";
  m.Button5Click();
  EXPECT_EQ(f.ui.messages().size(), shown);
}

// Button1 appends without removing duplicates, so pressing it twice gives four entries.
TEST(GroupManagerModel, ListButtonsAndCounters) {
  Fixture f;
  GroupManager m(f.p, f.ui);
  m.Open();
  Select(m.ListBox1Selected, m.ListBox1, {"I2", "I4"});
  m.Button1Click();
  m.Button1Click();  // the same names again
  EXPECT_EQ(m.ListBox2, (std::vector<std::string>{"I2", "I4", "I2", "I4"}));
  EXPECT_EQ(m.Label7, "n= 4");
  // Button2 removes the ticked first and last entries, which leaves positions 1 and 2: I4, I2.
  m.ListBox2Selected = {true, false, false, true};
  m.Button2Click();
  EXPECT_EQ(m.ListBox2, (std::vector<std::string>{"I4", "I2"}));
  EXPECT_EQ(m.Label7, "n= 2");
  // LocNoRedo recounts the ticks after they are changed directly: two of four.
  m.CheckListBox1Checked = {true, false, true, false};
  m.LocNoRedo();
  EXPECT_EQ(m.Label12, "n= 2");
  m.Button8Click();
  EXPECT_EQ(m.CheckListBox1Checked, std::vector<bool>(4, false));
  EXPECT_EQ(m.Label12, "n= 0");
}

// Set S is stored from the ticks on L2 and L4 at index 1. Selecting it restores those ticks, and
// deleting it falls back to AllLoci with every locus ticked.
TEST(GroupManagerModel, DeletingALocusSetShowsAllLociTicked) {
  Fixture f;
  GroupManager m(f.p, f.ui);
  m.Open();
  m.CheckListBox1Checked = {false, true, false, true};
  m.Edit2 = "S";
  m.Button5Click();
  m.NewLocSelection(1);
  ASSERT_EQ(m.CheckListBox1Checked, (std::vector<bool>{false, true, false, true}));
  m.Button6Click();
  EXPECT_EQ(m.ComboBox2Text, "AllLoci");
  EXPECT_EQ(m.Label12, "n= 4");
  EXPECT_EQ(m.CheckListBox1Checked, std::vector<bool>(4, true));
}

// Deleting Pop1 (index 1) leaves North, now at index 1, with its full name. The display goes back
// to AllData and its four individuals.
TEST(GroupManagerModel, DeletingAGroupKeepsItsSubGroups) {
  Fixture f;
  GroupManager m(f.p, f.ui);
  m.Open();
  Accept(m, {"I1", "I2"}, "Pop1");
  m.NewGrpSlection(1);
  Accept(m, {"I1"}, "North");
  m.NewGrpSlection(1);
  m.Button4Click();
  ASSERT_EQ(m.WorkGroups.size(), 2u);
  EXPECT_EQ(m.WorkGroups[1].Name, "AllData/Pop1/North");
  EXPECT_EQ(m.DialogGroup, 0);
  EXPECT_EQ(m.Label6, "n= 4");
  EXPECT_EQ(m.ListBox1.size(), 4u);
}

// The name "set A" is stored blank-free as "setA". Its members are the ticked loci in their order,
// and the data set keeps all four loci until the set is chosen and Button7 is pressed.
TEST(GroupManagerModel, ALocusSetIsAppliedOnlyAfterSelectCurrentAndOK) {
  Fixture f;
  auto add_set = [&](const std::string& checks) {
    f.ui.QueueFields({{"CheckListBox1", checks}, {"Edit2", "set A"}, {"Button5", "press"}});
  };
  add_set("1011");
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  ASSERT_EQ(f.p.LocusSetList.size(), 2u);
  EXPECT_EQ(f.p.LocusSetList[1].Name, "setA");
  EXPECT_EQ(f.p.LocusSetList[1].Members, (AStr20{"L1", "L3", "L4"}));
  EXPECT_EQ(f.p.data.LocusCount, 4);  // OK alone does not apply it
  f.ui.QueueFields({{"ComboBox2", "setA"}, {"Button7", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.p.CurrentLocusSet, 1);
  EXPECT_EQ(f.p.data.LocusLabels, (LabelList{"L1", "L3", "L4"}));
  // Deleting the applied set brings all loci back.
  f.ui.QueueFields({{"ComboBox2", "setA"}, {"Button6", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.p.CurrentLocusSet, 0);
  EXPECT_EQ(f.p.data.LocusCount, 4);
  EXPECT_TRUE(f.p.data.Consistent());
}

TEST(GroupManagerModel, TheAppliedSetFollowsWhenAnEarlierSetIsDeleted) {
  Fixture f;
  // S1 (L1, L2) goes to index 1 and S2 (L3, L4) to index 2, and S2 is then applied.
  f.ui.QueueFields({{"CheckListBox1", "1100"},
                    {"Edit2", "S1"},
                    {"Button5", "press"},
                    {"CheckListBox1", "0011"},
                    {"Edit2", "S2"},
                    {"Button5", "press"},
                    {"ComboBox2", "S2"},
                    {"Button7", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  ASSERT_EQ(f.p.CurrentLocusSet, 2);
  // Removing S1 shifts S2 to index 1, and CurrentLocusSet follows it, so the data still hold L3
  // and L4.
  f.ui.QueueFields({{"ComboBox2", "S1"}, {"Button6", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.p.CurrentLocusSet, 1);
  EXPECT_EQ(f.p.LocusSetList[1].Name, "S2");
  EXPECT_EQ(f.p.data.LocusLabels, (LabelList{"L3", "L4"}));
  // Back to all loci from the reserve.
  f.ui.QueueFields({{"ComboBox2", "AllLoci"}, {"Button7", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.p.data.LocusLabels, (LabelList{"L1", "L2", "L3", "L4"}));
  EXPECT_TRUE(f.p.data.Consistent());
}

TEST(GroupManagerModel, ALocusSetWhileAGroupIsSelectedOnlyWarns) {
  Fixture f;
  // Group P (I1, I2) and set S are made first, and geh then makes P the current group, so the set
  // is applied while a group is selected.
  f.ui.QueueFields({{"ListBox1", "I1,I2"},
                    {"Button1", "press"},
                    {"Edit1", "P"},
                    {"Button3", "press"},
                    {"CheckListBox1", "0110"},
                    {"Edit2", "S"},
                    {"Button5", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  geh(f.p, f.ui, 1);
  // This copy shows the refused set changed neither the matrix nor the labels.
  const DataSet before = f.p.data;
  f.ui.QueueFields({{"ComboBox2", "S"}, {"Button7", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.ui.LastMessage("Warning"),
            "Sorry, but locus sets can currently only be applied to the entire data set (AllData)");
  EXPECT_EQ(f.p.CurrentLocusSet, 0);
  EXPECT_EQ(f.p.data.DataMatrix, before.DataMatrix);
  EXPECT_EQ(f.p.data.LocusLabels, before.LocusLabels);
}

// The first run commits group Keep. The second deletes it, adds a group and a locus set, applies
// the set and switches path display, then cancels. Every one of these, the path setting and
// MarkedLocusSet included, must fall back.
TEST(GroupManagerModel, CancelRestoresEverything) {
  Fixture f;
  f.ui.QueueFields({{"ListBox1", "I1"},
                    {"Button1", "press"},
                    {"Edit1", "Keep"},
                    {"Button3", "press"},
                    {"OKBtn", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  const TDynFilterArray groups = f.p.GroupList, sets = f.p.LocusSetList;
  const std::vector<std::string> menu = f.ui.group_menu();
  f.ui.QueueFields({{"CheckBox1", "false"},
                    {"ComboBox1", "AllData/Keep"},
                    {"Button4", "press"},
                    {"ListBox1", "I2,I3"},
                    {"Button1", "press"},
                    {"Edit1", "New"},
                    {"Button3", "press"},
                    {"CheckListBox1", "1000"},
                    {"Edit2", "S"},
                    {"Button5", "press"},
                    {"ComboBox2", "S"},
                    {"Button7", "press"},
                    {"CancelBtn", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.p.GroupList.size(), groups.size());
  EXPECT_EQ(f.p.GroupList[1].Name, groups[1].Name);
  EXPECT_EQ(f.p.LocusSetList.size(), sets.size());
  EXPECT_EQ(f.ui.group_menu(), menu);
  EXPECT_TRUE(f.p.settings.ShowFullDataPath);
  EXPECT_EQ(f.p.MarkedLocusSet, 0);
  EXPECT_EQ(f.p.data.LocusCount, 4);
}

TEST(GroupManagerModel, DeletingTheSelectedGroupEndsTheSelection) {
  Fixture f;
  // A holds I1 and I2, B holds I3, and geh makes B (index 2) current.
  f.ui.QueueFields({{"ListBox1", "I1,I2"},
                    {"Button1", "press"},
                    {"Edit1", "A"},
                    {"Button3", "press"},
                    {"ListBox1", "I3"},
                    {"Button1", "press"},
                    {"Edit1", "B"},
                    {"Button3", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  geh(f.p, f.ui, 2);
  // Deleting A moves B to index 1: B stays selected under its new index.
  f.ui.QueueFields({{"ComboBox1", "AllData/A"}, {"Button4", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.p.data.CurrentGroup, 1);
  EXPECT_EQ(f.p.data.IndivLabels, LabelList{"I3"});
  // Deleting the group that is selected returns to the whole data set: CurrentGroup 0 and four
  // individuals.
  f.ui.QueueFields({{"ComboBox1", "AllData/B"}, {"Button4", "press"}});
  RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
  EXPECT_EQ(f.p.data.CurrentGroup, 0);
  EXPECT_EQ(f.p.data.IndivCount, 4);
}

struct BatchRun {
  int status;
  std::string out;
  std::string err;
};

// "-" makes BatchMain read the script from the given stream. The fixed seed keeps the runs
// repeatable, and the exit status and both output streams are returned.
BatchRun Batch(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = BatchMain({"--seed", "1", "-"}, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(GroupManagerBatch, GroupsDefinedSelectedAnalysedAndRestored) {
  ScratchDir dir;
  WriteFile("data.txt",
            "A B C D E\r\n"
            "1 0 1 1 0\r\n"
            "0 1 1 0 1\r\n"
            "1 1 0 0 1\r\n");
  // The menu path "allData/POP1" still reaches the group stored as "AllData/Pop1", as the output
  // check below shows, so the item is found without regard to case.
  const BatchRun r = Batch(
      "load data.txt\n"
      "fields ListBox1=A,C,D Button1=press Edit1=Pop1 Button3=press OKBtn=press\n"
      "run DataMatrix > Group Manager\n"
      "choose before.txt\n"
      "run File > Save DataMatrix\n"
      "run DataMatrix > Select Group Only > allData/POP1\n"
      "run Analysis > Standard Similarity\n"
      "choose group.txt\n"
      "run File > Save DataMatrix\n"
      "run DataMatrix > Select Group Only > AllData\n"
      "run Trees > UPGMA (multifurcating)\n"
      "run Analysis > Standard Similarity\n"
      "choose after.txt\n"
      "run File > Save DataMatrix\n");
  EXPECT_EQ(r.status, 1) << r.err;  // the stale matrix is refused once
  EXPECT_NE(r.out.find("Group selected: AllData/Pop1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Entire data set (AllData) selected\n"), std::string::npos);
  EXPECT_NE(r.err.find("was computed for another data set"), std::string::npos) << r.err;
  // The whole data set is back byte for byte, groups block included.
  const std::string before = ReadFile("before.txt");
  EXPECT_EQ(ReadFile("after.txt"), before);
  EXPECT_NE(before.find("[Groups]\r\nAllData/Pop1= A, C, D;\r\n*\r\n"), std::string::npos)
      << before;
  // group.txt was saved while only Pop1's three individuals were selected, so it must differ from
  // the whole data set.
  EXPECT_NE(ReadFile("group.txt"), before);
  // The group's matrix, then the whole data set's.
  const std::string analysis = ReadFile("analysis.txt");
  // Each data row is one locus and each column one individual, so A = 1,0,1, C = 1,1,0 and D =
  // 1,0,0. For A and C the loci present in both number 1 and those present in either number 3,
  // which gives 1/3 = 0.3333333333.
  EXPECT_EQ(analysis.rfind("Standard Jaccard coefficients\r\n\r\nA            C            D  "
                           "          \r\n1.0000000000 \r\n0.3333333333 1.0000000000 \r\n",
                           0),
            0u)
      << analysis;
  // The later analysis, over all five individuals, is appended to the same file.
  EXPECT_NE(analysis.find("A            B            C            D            E  "),
            std::string::npos);
}

TEST(GroupManagerBatch, TheGroupsExampleRunsCleanly) {
  ScratchDir dir;
  for (const char* name : {"example.txt", "groups.velk"})
    std::filesystem::copy_file(std::string(VELK_EXAMPLES) + "/" + name, name);
  std::istringstream none;
  std::ostringstream out, err;
  EXPECT_EQ(BatchMain({"--seed", "1", "groups.velk"}, none, out, err), 0) << err.str();
  const std::string analysis = ReadFile("analysis.txt");
  // The t-tests ran on the 40 loci of primer A: log2(40) bounds every index.
  const size_t at = analysis.find("Shannon's index of group AllData/Pop2= ");
  ASSERT_NE(at, std::string::npos) << analysis;
  // 39 is the length of the text searched for, so the 11 characters after it are the index.
  // log2(40) ≈ 5.32 stays below 5.33.
  EXPECT_LT(std::stod(analysis.substr(at + 39, 11)), 5.33);
  EXPECT_NE(analysis.find("AllData/Pop3 vs. AllData/Pop2:\r\nt("), std::string::npos);
  EXPECT_NE(ReadFile("outtree.ph").find("P2_13"), std::string::npos);
  EXPECT_EQ(ReadFile("outtree.ph").find("P1N01"), std::string::npos);
}

TEST(GroupManagerBatch, ScriptErrorsInGroupManagerFieldsStopWithExit2) {
  ScratchDir dir;
  WriteFile("data.txt", "A B\r\n1 0\r\n");
  // data.txt holds one locus over A and B, so "11" gives CheckListBox1 two marks for one locus. Z
  // is no individual, and Nowhere is no group.
  const std::pair<const char*, const char*> cases[] = {
      {"Button9=press", "no control Button9 in \"Group Manager\""},
      {"Button1=click", "value of the wrong form for Button1: click"},
      {"ListBox1=Z", "value of the wrong form for ListBox1: Z"},
      {"ComboBox1=Nowhere", "value of the wrong form for ComboBox1: Nowhere"},
      {"CheckListBox1=11", "value of the wrong form for CheckListBox1: 11"},
  };
  for (const auto& [fields, message] : cases) {
    const BatchRun r = Batch(std::string("load data.txt\nfields ") + fields +
                             "\nrun DataMatrix > Group Manager\nrun Help > About\n");
    EXPECT_EQ(r.status, 2) << fields;
    EXPECT_NE(r.err.find(std::string("velk-batch: line 3: ") + message), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("About"), std::string::npos);
  }
}

}  // namespace
}  // namespace velk
