// Group and locus-set selection: ordering members, the sub-matrix builders, and SelectGroup /
// SelectLocusSet with their reserves.
#include "core/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "core_test_util.h"
#include "test_support.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::MakeDataSet;
using testing::RecordingReporter;
using testing::SameDataSet;

// Compared byte for byte, so the CR LF and the space after it are part of the expected text.
const std::string kOrderingFailed =
    "Ordering Filter/Indiv failed.\r\n [This can happen e.g. if the individual names in your "
    "group filter do not match your actual individual names]";

// The ordering as it reads: every individual in turn, every member in turn.
std::optional<AStr20> PlainOrder(const AStr20& members, const LabelList& names) {
  // Output follows names, so a name listed twice there matches its member twice and fails the size
  // check: members {"b"} against {"a","b","b"} gives {"b","b"}, hence nullopt. A member missing
  // from names leaves out too short.
  AStr20 out;
  for (const auto& n : names)
    for (const auto& m : members)
      if (m == n) out.push_back(m);
  if (out.size() != members.size()) return std::nullopt;
  return out;
}

// Five individuals a..e by three loci; cell (i, l) differs for every pair.
DataSet FiveByThree() {
  return MakeDataSet({"100", "010", "001", "11?", "?01"}, {"a", "b", "c", "d", "e"},
                     {"L1", "L2", "L3"});
}

TEST(OrderGroupMembers, Cases) {
  // b2 must not be taken for member b; the second case expects only a, b and d.
  const LabelList names = {"a", "b", "c", "b2", "d"};
  struct Case {
    AStr20 members;
    std::optional<AStr20> expected;
  } cases[] = {
      {{"c", "a"}, AStr20{"a", "c"}},  // matrix order, not member order
      {{"d", "b", "a"}, AStr20{"a", "b", "d"}},
      {{"a", "x"}, std::nullopt},      // a member that is no individual
      {{"a", "a"}, AStr20{"a", "a"}},  // listed twice: passes the ordering
      {{}, AStr20{}},
  };
  for (const auto& c : cases) {
    RecordingReporter r;
    EXPECT_EQ(OrderGroupMembers(c.members, names, 5, r), c.expected);
    // An error is reported exactly when no ordering comes back, and kOrderingFailed is the first
    // one.
    EXPECT_EQ(r.errors.empty(), c.expected.has_value());
    if (!c.expected) {
      EXPECT_EQ(r.errors.at(0), kOrderingFailed);
    }
  }
}

TEST(OrderGroupMembers, AnIndividualNameTwiceFails) {
  RecordingReporter r;
  EXPECT_FALSE(OrderGroupMembers({"b"}, {"a", "b", "b"}, 3, r));
  EXPECT_EQ(r.errors, std::vector<std::string>{kOrderingFailed});
}

TEST(OrderGroupMembers, AgreesWithThePlainOrderingOnRandomLists) {
  const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
  std::mt19937 gen(seed);
  for (int round = 0; round < 300; ++round) {
    // Few distinct names, so that repeats on both sides are common.
    std::uniform_int_distribution<int> name(0, 6), len(0, 6);
    // Lengths from 0 to 6 include empty name and member lists.
    LabelList names(len(gen));
    for (auto& n : names) n = "n" + std::to_string(name(gen));
    AStr20 members(len(gen));
    for (auto& m : members) m = "n" + std::to_string(name(gen));
    RecordingReporter r;
    // The seed and round are printed with each failure so the case can be replayed.
    ASSERT_EQ(OrderGroupMembers(members, names, static_cast<uint16_t>(names.size()), r),
              PlainOrder(members, names))
        << "seed " << seed << " round " << round;
  }
}

TEST(SelGrpOnly, ColumnsInMatrixOrder) {
  const DataSet d = FiveByThree();
  const TDynFilterArray groups = {GroupEntry("AllData", d.IndivLabels),
                                  GroupEntry("AllData/G", {"e", "b"})};
  RecordingReporter r;
  // Group index 1 is AllData/G; index 0 is the whole data set.
  std::optional<SubMatrix> sub =
      SelGrpOnly(d.DataMatrix, groups, 1, d.IndivLabels, d.IndivCount, d.LocusCount, r);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->count, 2);
  EXPECT_EQ(sub->labels, (LabelList{"b", "e"}));
  // Locus by locus: b then e.
  EXPECT_EQ(sub->matrix, (std::vector<uint8_t>{0, 9, 1, 0, 0, 1}));
}

TEST(SelGrpOnly, AgreesWithACellByCellCopyOnRandomGroups) {
  const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
  std::mt19937 gen(seed);
  for (int round = 0; round < 100; ++round) {
    const uint16_t n = std::uniform_int_distribution<uint16_t>(1, 30)(gen);
    // L may be 0, which tests a matrix with no loci; n starts at 1.
    const uint16_t L = std::uniform_int_distribution<uint16_t>(0, 12)(gen);
    std::vector<uint8_t> source(static_cast<size_t>(n) * L);
    for (auto& c : source) c = std::array<uint8_t, 3>{0, 1, 9}[gen() % 3];
    LabelList names;
    for (int i = 0; i < n; ++i) names.push_back("I" + std::to_string(i));
    AStr20 members;
    // Each individual joins with chance one half, so an empty group is also drawn and must still
    // succeed. The shuffle makes member order unrelated to matrix order.
    for (const auto& name : names)
      if (gen() % 2) members.push_back(name);
    std::shuffle(members.begin(), members.end(), gen);
    const TDynFilterArray groups = {GroupEntry("AllData", names), GroupEntry("AllData/G", members)};
    RecordingReporter r;
    const std::optional<SubMatrix> sub = SelGrpOnly(source, groups, 1, names, n, L, r);
    ASSERT_TRUE(sub) << "seed " << seed;
    // The plain copy: every individual that is a member, in matrix order, cell by cell.
    std::vector<size_t> picked;
    for (size_t i = 0; i < n; ++i)
      if (std::find(members.begin(), members.end(), names[i]) != members.end()) picked.push_back(i);
    ASSERT_EQ(sub->count, picked.size()) << "seed " << seed;
    for (size_t k = 0; k < picked.size(); ++k) {
      ASSERT_EQ(sub->labels[k], names[picked[k]]) << "seed " << seed;
      // Both matrices run locus by locus: cell l of picked individual k sits at l * count + k in
      // the sub-matrix and at l * n + picked[k] in the source.
      for (size_t l = 0; l < L; ++l)
        ASSERT_EQ(sub->matrix[l * picked.size() + k], source[l * n + picked[k]])
            << "seed " << seed << " round " << round;
    }
  }
}

TEST(SelGrpOnly, Failures) {
  const DataSet d = FiveByThree();
  // Group 1 repeats a, which OrderGroupMembers accepts (see Cases) yet SelGrpOnly rejects with the
  // count message. Group 2 names an unknown individual, and index 3 is past the end.
  const TDynFilterArray groups = {GroupEntry("AllData", d.IndivLabels),
                                  GroupEntry("AllData/D", {"a", "a"}),
                                  GroupEntry("AllData/X", {"a", "zz"})};
  struct Case {
    size_t group;
    std::string message;
  } cases[] = {
      {1, "SelGrpOnly: #indiv names does not match"},
      {2, kOrderingFailed},
      {3, "SelGrpOnly: Specified group does not exit"},
  };
  for (const auto& c : cases) {
    RecordingReporter r;
    EXPECT_FALSE(
        SelGrpOnly(d.DataMatrix, groups, c.group, d.IndivLabels, d.IndivCount, d.LocusCount, r));
    // Each failure reports exactly one message.
    EXPECT_EQ(r.errors, std::vector<std::string>{c.message}) << "group " << c.group;
  }
}

TEST(SelLocSetOnly, InOrderAndReversed) {
  const DataSet d = FiveByThree();
  // Set 1 keeps L1 and L3 in locus order. Set 2 lists the same loci reversed, and unlike a group
  // it is refused rather than reordered. Index 3 does not exist.
  const TDynFilterArray sets = {GroupEntry("AllLoci", d.LocusLabels, 0),
                                GroupEntry("S", {"L1", "L3"}, 0), GroupEntry("R", {"L3", "L1"}, 0)};
  RecordingReporter r;
  std::optional<SubMatrix> sub =
      SelLocSetOnly(d.DataMatrix, sets, 1, d.LocusLabels, d.LocusCount, d.IndivCount, r);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->count, 2);
  EXPECT_EQ(sub->labels, (LabelList{"L1", "L3"}));
  // Per locus, a to e: L1 is 1,0,0,1,9 and L3 is 0,0,1,9,1.
  EXPECT_EQ(sub->matrix, (std::vector<uint8_t>{1, 0, 0, 1, 9, 0, 0, 1, 9, 1}));
  EXPECT_FALSE(SelLocSetOnly(d.DataMatrix, sets, 2, d.LocusLabels, d.LocusCount, d.IndivCount, r));
  EXPECT_FALSE(SelLocSetOnly(d.DataMatrix, sets, 3, d.LocusLabels, d.LocusCount, d.IndivCount, r));
  // One reporter collects both refusals in call order.
  EXPECT_EQ(r.errors,
            (std::vector<std::string>{"SelGrpOnly: #locus names does not match",
                                      "SelLocSetOnly: Specified locus set does not exit"}));
}

TEST(SelectGroup, AThenBThenAllDataGivesBackTheLoadedDataSet) {
  DataSet d = FiveByThree();
  const DataSet loaded = d;
  const TDynFilterArray groups = {GroupEntry("AllData", d.IndivLabels),
                                  GroupEntry("AllData/A", {"d", "a", "c"}),
                                  GroupEntry("AllData/B", {"e", "b"})};
  RecordingReporter r;
  ASSERT_TRUE(SelectGroup(d, groups, 1, r));
  EXPECT_EQ(d.CurrentGroup, 1);
  EXPECT_EQ(d.IndivLabels, (LabelList{"a", "c", "d"}));
  EXPECT_TRUE(d.Consistent());
  ASSERT_TRUE(SelectGroup(d, groups, 2, r));  // built from the reserve, not from A
  EXPECT_EQ(d.IndivLabels, (LabelList{"b", "e"}));
  EXPECT_EQ(d.CellAt(2, 3), 1);
  // Only two individuals are shown, yet the full count stays 5.
  EXPECT_EQ(d.FullIndivCount, 5);
  // Index 0 returns to AllData, which must match the loaded data set.
  ASSERT_TRUE(SelectGroup(d, groups, 0, r));
  EXPECT_TRUE(SameDataSet(d, loaded));
  EXPECT_TRUE(r.errors.empty());
}

TEST(SelectGroup, AFailedSelectionLeavesEverythingAsItWas) {
  DataSet d = FiveByThree();
  const TDynFilterArray groups = {GroupEntry("AllData", d.IndivLabels),
                                  GroupEntry("AllData/A", {"a", "b"}),
                                  GroupEntry("AllData/X", {"a", "nobody"})};
  RecordingReporter r;
  // A failed switch from AllData and one from group A are each compared with a snapshot taken just
  // before.
  DataSet before = d;
  EXPECT_FALSE(SelectGroup(d, groups, 2, r));  // from the whole data set
  EXPECT_TRUE(SameDataSet(d, before));
  ASSERT_TRUE(SelectGroup(d, groups, 1, r));
  before = d;
  EXPECT_FALSE(SelectGroup(d, groups, 2, r));  // from another group
  EXPECT_FALSE(SelectGroup(d, groups, 7, r));  // no such group
  EXPECT_TRUE(SameDataSet(d, before));
  // Index 7 fails with SelGrpOnly's missing-group message; each bad ordering reports
  // kOrderingFailed.
  EXPECT_EQ(r.errors, (std::vector<std::string>{kOrderingFailed, kOrderingFailed,
                                                "SelGrpOnly: Specified group does not exit"}));
}

TEST(SelectGroup, TheSameGroupOrAnEmptyListChangesNothing) {
  DataSet d = FiveByThree();
  const DataSet before = d;
  RecordingReporter r;
  // Index 0 with an empty list succeeds and changes nothing; index 1 fails, and neither call
  // reports an error.
  EXPECT_TRUE(SelectGroup(d, {}, 0, r));
  EXPECT_FALSE(SelectGroup(d, {}, 1, r));
  // Selecting AllData while it is already selected also leaves the data set as it was.
  EXPECT_TRUE(SelectGroup(d, {GroupEntry("AllData", d.IndivLabels)}, 0, r));
  EXPECT_TRUE(SameDataSet(d, before));
  EXPECT_TRUE(r.errors.empty());
}

TEST(SelectLocusSet, ApplySwitchAndRestore) {
  DataSet d = FiveByThree();
  const DataSet loaded = d;
  const TDynFilterArray sets = {GroupEntry("AllLoci", d.LocusLabels, 0),
                                GroupEntry("S", {"L1", "L3"}, 0), GroupEntry("T", {"L2"}, 0),
                                GroupEntry("R", {"L3", "L2"}, 0)};
  RecordingReporter r;
  // current is passed by reference and set to the target beforehand. On a refusal it ends equal to
  // the fourth argument, which these calls use for the set already applied.
  uint32_t current = 1;
  ASSERT_TRUE(SelectLocusSet(d, sets, current, 0, 1, r));
  EXPECT_EQ(d.LocusLabels, (LabelList{"L1", "L3"}));
  EXPECT_TRUE(d.Consistent());
  current = 3;
  EXPECT_FALSE(SelectLocusSet(d, sets, current, 1, 3, r));  // reversed: refused, S stays
  EXPECT_EQ(current, 1);
  EXPECT_EQ(d.LocusLabels, (LabelList{"L1", "L3"}));
  current = 2;
  ASSERT_TRUE(SelectLocusSet(d, sets, current, 1, 2, r));  // from the reserve
  EXPECT_EQ(d.LocusLabels, LabelList{"L2"});
  // L2 is absent from S, so the values 0,1,0,1,0 for a to e show that the full matrix was used.
  EXPECT_EQ(d.DataMatrix, (std::vector<uint8_t>{0, 1, 0, 1, 0}));
  current = 0;
  ASSERT_TRUE(SelectLocusSet(d, sets, current, 2, 0, r));
  EXPECT_TRUE(SameDataSet(d, loaded));
  // Only the reversed set reported an error.
  EXPECT_EQ(r.errors, std::vector<std::string>{"SelGrpOnly: #locus names does not match"});
}

TEST(SelectLocusSet, WhileAGroupIsSelectedOnlyWarns) {
  DataSet d = FiveByThree();
  const TDynFilterArray groups = {GroupEntry("AllData", d.IndivLabels),
                                  GroupEntry("AllData/A", {"a", "b"})};
  const TDynFilterArray sets = {GroupEntry("AllLoci", d.LocusLabels, 0),
                                GroupEntry("S", {"L1"}, 0)};
  RecordingReporter r;
  ASSERT_TRUE(SelectGroup(d, groups, 1, r));
  const DataSet before = d;
  uint32_t current = 1;
  // With a group selected the request is refused through an ask rather than an error. current
  // returns to 0, and the data set keeps the group.
  EXPECT_FALSE(SelectLocusSet(d, sets, current, 0, 1, r));
  EXPECT_EQ(current, 0);
  EXPECT_TRUE(SameDataSet(d, before));
  EXPECT_EQ(r.asks, std::vector<std::string>{
                        "Sorry, but locus sets can currently only be applied to the entire data "
                        "set (AllData)"});
}

TEST(SelectLocusSet, AGroupInsideALocusSetAndBackOut) {
  DataSet d = FiveByThree();
  const DataSet loaded = d;
  const TDynFilterArray groups = {GroupEntry("AllData", d.IndivLabels),
                                  GroupEntry("AllData/A", {"c", "a"})};
  const TDynFilterArray sets = {GroupEntry("AllLoci", d.LocusLabels, 0),
                                GroupEntry("S", {"L2", "L3"}, 0)};
  RecordingReporter r;
  uint32_t current = 1;
  ASSERT_TRUE(SelectLocusSet(d, sets, current, 0, 1, r));
  // A group may be selected inside a locus set: a and c by L2 and L3 give {0,0,0,1}.
  ASSERT_TRUE(SelectGroup(d, groups, 1, r));
  EXPECT_EQ(d.IndivCount, 2);
  EXPECT_EQ(d.LocusCount, 2);
  EXPECT_EQ(d.DataMatrix, (std::vector<uint8_t>{0, 0, 0, 1}));
  // The way back goes group first, then locus set, since a locus set is refused while a group is
  // selected.
  ASSERT_TRUE(SelectGroup(d, groups, 0, r));
  current = 0;
  ASSERT_TRUE(SelectLocusSet(d, sets, current, 1, 0, r));
  EXPECT_TRUE(SameDataSet(d, loaded));
}

}  // namespace
}  // namespace velk
