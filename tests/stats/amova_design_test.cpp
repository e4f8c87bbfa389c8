// The AMOVA hierarchy from the group list: which groups are populations and regions, how a
// selection narrows them, and the refusals for individuals the groups do not place.
#include "stats/amova_design.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace velk {
namespace {

using testing::GroupEntry;

// The label order fixes the positions in design.pop.
const LabelList kLabels = {"a", "b", "c", "d", "e", "f"};

TDynFilterArray TwoRegions() {
  return {GroupEntry("AllData", kLabels),
          GroupEntry("AllData/R1", {"a", "b", "c"}),
          GroupEntry("AllData/R2", {"d", "e", "f"}),
          GroupEntry("AllData/R1/P1", {"a", "c"}),
          GroupEntry("AllData/R1/P2", {"b"}),
          GroupEntry("AllData/R2/P3", {"d", "e", "f"}),
          GroupEntry("Other", {"a"}),
          GroupEntry("AllDataX/Y", {"a"})};
}

TEST(AmovaHierarchy, PopulationsAndRegionsFromThePaths) {
  const TDynFilterArray groups = TwoRegions();
  // The indices of the groups exactly one level below the base.
  EXPECT_EQ(AmovaPopulationGroups(groups, "AllData"), (std::vector<size_t>{1, 2}));
  // Two levels below the base: every population's sub-groups, in group-list order.
  EXPECT_EQ(AmovaSubGroups(groups, "AllData"), (std::vector<size_t>{3, 4, 5}));
  EXPECT_EQ(AmovaPopulationGroups(groups, "AllData/R1"), (std::vector<size_t>{3, 4}));
  EXPECT_TRUE(AmovaSubGroups(groups, "AllData/R1").empty());

  // One level: a, b and c follow R1 (population 0), and d, e and f follow R2 (population 1).
  const AmovaHierarchy one = BuildAmovaHierarchy(groups, "AllData", kLabels, false);
  ASSERT_EQ(one.error, "");
  EXPECT_EQ(one.design.pop, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(one.design.pops, 2u);
  EXPECT_FALSE(one.design.TwoLevels());
  EXPECT_EQ(one.pop_names, (std::vector<std::string>{"AllData/R1", "AllData/R2"}));

  // Two levels: populations are numbered by sub-group order. P1 (a, c) is 0, P2 (b) is 1 and P3
  // (d, e, f) is 2. region gives one entry per population: P1 and P2 lie in R1 (region 0), P3 in
  // R2 (region 1).
  const AmovaHierarchy two = BuildAmovaHierarchy(groups, "AllData", kLabels, true);
  ASSERT_EQ(two.error, "");
  EXPECT_EQ(two.design.pop, (std::vector<uint32_t>{0, 1, 0, 2, 2, 2}));
  EXPECT_EQ(two.design.region, (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(two.design.regions, 2u);
  EXPECT_EQ(two.pop_names,
            (std::vector<std::string>{"AllData/R1/P1", "AllData/R1/P2", "AllData/R2/P3"}));
  EXPECT_EQ(two.region_names, (std::vector<std::string>{"AllData/R1", "AllData/R2"}));
}

TEST(AmovaHierarchy, ASelectedGroupIsTheBaseAndAbsentIndividualsAreLeftOut) {
  // The data set narrowed to region R1 (a, b, c): its sub-groups are the populations; members
  // of other groups that are not loaded are ignored, and so is a group with nobody loaded.
  TDynFilterArray groups = TwoRegions();
  // P9 holds only an unloaded member, so it yields no population.
  groups.push_back(GroupEntry("AllData/R1/P9", {"zz"}));
  // With R1 as the base, a goes to P1 (0), b to P2 (1) and c to P1 (0). R2 and its sub-group are
  // not used.
  const AmovaHierarchy h = BuildAmovaHierarchy(groups, "AllData/R1", {"a", "b", "c"}, false);
  ASSERT_EQ(h.error, "");
  EXPECT_EQ(h.design.pop, (std::vector<uint32_t>{0, 1, 0}));
  EXPECT_EQ(h.pop_names, (std::vector<std::string>{"AllData/R1/P1", "AllData/R1/P2"}));
}

// Suffixes appended to the messages that list individuals, for one level and for two levels.
TEST(AmovaHierarchy, RefusesWhatItWouldHaveToGuess) {
  const std::string need = ". AMOVA needs every individual in one population.";
  const std::string need2 =
      ". The two-level AMOVA needs every individual in one sub-group of its population.";
  const struct {
    const char* what;
    TDynFilterArray groups;
    LabelList labels;
    bool two;
    std::string error;
  } cases[] = {
      {"no populations",
       {GroupEntry("AllData", kLabels), GroupEntry("Other", {"a"})},
       kLabels,
       false,
       "AMOVA needs populations: groups one level below AllData (such as AllData/Pop1), made in "
       "the Group Manager or read from the data file's [Groups] block."},
      {"unplaced",
       {GroupEntry("AllData", kLabels), GroupEntry("AllData/A", {"a", "b"}),
        GroupEntry("AllData/B", {"c"})},
       kLabels,
       false,
       "These individuals belong to no group one level below AllData: d, e, f" + need},
      {"twice",
       {GroupEntry("AllData", kLabels), GroupEntry("AllData/A", {"a", "b", "c", "d"}),
        GroupEntry("AllData/B", {"d", "e", "f", "a"})},
       kLabels,
       false,
       "These individuals belong to more than one group one level below AllData: a, d" + need},
      {"one population",
       {GroupEntry("AllData", kLabels), GroupEntry("AllData/A", kLabels)},
       kLabels,
       false,
       "AMOVA needs individuals in at least two groups one level below AllData."},
      {"singletons",
       {GroupEntry("AllData", {"a", "b"}), GroupEntry("AllData/A", {"a"}),
        GroupEntry("AllData/B", {"b"})},
       {"a", "b"},
       false,
       "AMOVA needs a population of at least two individuals: with one individual in every "
       "population nothing varies within them."},
      {"no sub-group",
       {GroupEntry("AllData", kLabels), GroupEntry("AllData/A", {"a", "b", "c"}),
        GroupEntry("AllData/B", {"d", "e", "f"}), GroupEntry("AllData/A/x", {"a", "b"})},
       kLabels,
       true,
       "These individuals belong to no sub-group of their population (two levels below "
       "AllData): c, d, e, f" +
           need2},
      {"sub-group of another population",
       {GroupEntry("AllData", kLabels), GroupEntry("AllData/A", {"a", "b", "c"}),
        GroupEntry("AllData/B", {"d", "e", "f"}), GroupEntry("AllData/A/x", {"a", "b", "d"}),
        GroupEntry("AllData/B/y", {"e", "f", "c"})},
       kLabels,
       true,
       "These individuals belong to a sub-group of another population than their own: c, d" +
           need2},
      {"regions without two sub-groups",
       {GroupEntry("AllData", kLabels), GroupEntry("AllData/A", {"a", "b", "c"}),
        GroupEntry("AllData/B", {"d", "e", "f"}), GroupEntry("AllData/A/x", {"a", "b", "c"}),
        GroupEntry("AllData/B/y", {"e", "f", "d"})},
       kLabels,
       true,
       "The two-level AMOVA needs a group one level below AllData whose individuals fall into "
       "at least two of its sub-groups."},
  };
  // Every case uses AllData as the base.
  for (const auto& c : cases) {
    const AmovaHierarchy h = BuildAmovaHierarchy(c.groups, "AllData", c.labels, c.two);
    EXPECT_EQ(h.error, c.error) << c.what;
  }
}

// A label repeated inside one group's member list is not a second membership. Both levels give the
// same design as TwoRegions without the repeats.
TEST(AmovaHierarchy, AMemberListedTwiceByOneGroupIsOneMembership) {
  for (const bool two : {false, true}) {
    TDynFilterArray groups = TwoRegions();
    // groups[1] is R1 and groups[3] is R1/P1.
    groups[1].Members = {"a", "b", "a", "c"};
    groups[3].Members = {"c", "a", "c"};
    const AmovaHierarchy h = BuildAmovaHierarchy(groups, "AllData", kLabels, two);
    ASSERT_EQ(h.error, "") << (two ? "two levels" : "one level");
    EXPECT_EQ(h.design.pop, two ? (std::vector<uint32_t>{0, 1, 0, 2, 2, 2})
                                : (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
  }
}

// The list of unplaced names stops after ten and gives the rest as a count. With 14 labels, i0 is
// placed and 13 are unplaced: ten are named plus "3 more". With 11 labels, exactly ten are
// unplaced and all are named with no suffix.
TEST(AmovaHierarchy, LongListsAreCut) {
  const struct {
    int individuals;  // one of them placed, the others named
    const char* names;
  } cases[] = {
      {14, "i1, i2, i3, i4, i5, i6, i7, i8, i9, i10 and 3 more"},
      {11, "i1, i2, i3, i4, i5, i6, i7, i8, i9, i10"},
  };
  for (const auto& c : cases) {
    LabelList labels;
    for (int i = 0; i < c.individuals; ++i) labels.push_back("i" + std::to_string(i));
    const TDynFilterArray groups = {GroupEntry("AllData", labels), GroupEntry("AllData/A", {"i0"})};
    const AmovaHierarchy h = BuildAmovaHierarchy(groups, "AllData", labels, false);
    EXPECT_EQ(h.error, std::string("These individuals belong to no group one level below "
                                   "AllData: ") +
                           c.names + ". AMOVA needs every individual in one population.");
  }
}

}  // namespace
}  // namespace velk
