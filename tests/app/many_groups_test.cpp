// More than 65535 groups: a group block of 70000 groups read from a file, a group beyond 65536
// selected from the submenu, a group above 32767 kept through the Group Manager, and the hindex
// export's group choices. A group index folded into 16 bits would select another group's
// members under this one's name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/batch/scripted_ui.h"
#include "app/group_manager.h"
#include "app/group_selection.h"
#include "export/hindex.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::RecordingReporter;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;
using testing::SplitLines;
using testing::WriteFile;

constexpr unsigned kIndividuals = 300;
constexpr uint32_t kGroups = 70000;

// Group g (from 1) holds two individuals that no group with another number shares as a pair.
AStr20 MembersOf(uint32_t g) {
  const uint32_t a = g % kIndividuals, b = (g / kIndividuals) % kIndividuals;
  AStr20 m = {"OTU" + std::to_string(a + 1)};
  if (b != a) m.push_back("OTU" + std::to_string(b + 1));
  return m;
}

// The members in the data set's order, as a selection lists them.
LabelList InDataOrder(const AStr20& members) {
  LabelList ordered;
  for (unsigned i = 1; i <= kIndividuals; ++i)
    for (const auto& m : members)
      if (m == "OTU" + std::to_string(i)) ordered.push_back(m);
  return ordered;
}

std::string Name(uint32_t g) { return "AllData/G" + std::to_string(g); }

// 300 individuals by four loci, and the 70000 groups read from a "[Groups]" block.
struct Fixture {
  Fixture() {
    std::vector<std::string> rows;
    for (unsigned i = 0; i < kIndividuals; ++i)
      rows.push_back(std::string(1, "01"[i % 2]) + "1?" + std::string(1, "01"[i / 2 % 2]));
    SetData(p, rows);
    std::string block = "[Groups]\r\n";
    for (uint32_t g = 1; g <= kGroups; ++g) {
      const AStr20 m = MembersOf(g);
      block += Name(g) + "= " + m[0] + (m.size() > 1 ? ", " + m[1] : "") + ";\r\n";
    }
    WriteFile(dir.File("groups.txt"), block + "*\r\n");
    RecordingReporter r;
    ReadGroupsBlock(dir.File("groups.txt"), p.GroupList, p.data, p.ManagerGroup, r);
    EXPECT_TRUE(r.errors.empty());
    RebuildGroupMenu(p, ui);
  }
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
};

TEST(ManyGroups, EachOfSeventyThousandGroupsSelectsItsOwnMembers) {
  Fixture f;
  ASSERT_EQ(f.p.GroupList.size(), kGroups + 1);
  ASSERT_EQ(f.ui.group_menu().size(), kGroups);
  EXPECT_NE(InDataOrder(MembersOf(65537)), InDataOrder(MembersOf(1)));
  // By index as the submenu's item calls it, and by caption as a script names it.
  for (uint32_t g : {65537u, 65536u, 32768u, 70000u, 1u}) {
    SCOPED_TRACE(g);
    geh(f.p, f.ui, g);
    EXPECT_EQ(f.p.data.CurrentGroup, static_cast<int32_t>(g));
    EXPECT_EQ(f.p.data.IndivLabels, InDataOrder(MembersOf(g)));
    EXPECT_EQ(f.ui.statuses().back(), "Group selected: " + Name(g));
    geh(f.p, f.ui, 0);
    EXPECT_TRUE(RunGroupMenuItem(f.p, f.ui, {"DataMatrix", "Select Group Only", Name(g)}));
    EXPECT_EQ(f.p.data.CurrentGroup, static_cast<int32_t>(g));
    EXPECT_EQ(f.p.data.IndivLabels, InDataOrder(MembersOf(g)));
  }
}

TEST(ManyGroups, AGroupAbove32767KeepsItsSelectionThroughTheGroupManager) {
  Fixture f;
  for (uint32_t g : {40000u, 65537u}) {
    SCOPED_TRACE(g);
    geh(f.p, f.ui, g);
    f.ui.QueueFields({{"OKBtn", "press"}});
    RunMenu(f.p, f.ui, {"DataMatrix", "Group Manager"});
    EXPECT_EQ(f.p.data.CurrentGroup, static_cast<int32_t>(g));
    EXPECT_EQ(f.p.data.IndivLabels, InDataOrder(MembersOf(g)));
  }
}

TEST(ManyGroups, TheManagerOpensOnAGroupBeyond65535) {
  Fixture f;
  f.p.ManagerGroup = 65537;
  GroupManager m(f.p, f.ui);
  m.Open();
  EXPECT_EQ(m.DialogGroup, 65537);
  EXPECT_EQ(m.Label3, Name(65537));
  EXPECT_EQ(m.ListBox1, std::vector<std::string>(MembersOf(65537)));
}

TEST(ManyGroups, HindexTakesTheGroupsChosenBeyond65535) {
  Fixture f;
  geh(f.p, f.ui, 40000);
  std::ostringstream indiv, parents;
  RecordingReporter r;
  const HindexGroups groups{65537, 65538, 65539};
  ASSERT_EQ(ExportHindex(indiv, parents, f.p.data, f.p.GroupList, groups, 0.5, f.p.rng, r),
            ExportEnd::Complete);
  std::string names = Name(65539) + " # ";
  for (const auto& m : InDataOrder(MembersOf(65539))) names += m + " ";
  EXPECT_EQ(SplitLines(indiv.str()).at(1), names + "\r");
  EXPECT_EQ(SplitLines(parents.str()).at(1), Name(65537) + " " + Name(65538) + " #\r");
  // The group selected before is selected again.
  EXPECT_EQ(f.p.data.CurrentGroup, 40000);
  EXPECT_EQ(f.p.data.IndivLabels, InDataOrder(MembersOf(40000)));
}

}  // namespace
}  // namespace velk
