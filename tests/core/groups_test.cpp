// Groups and locus sets: the list operations, names and levels, and the two file blocks.
#include "core/groups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core_test_util.h"
#include "test_support.h"
#include "util/errors.h"

namespace velk {
namespace {

using testing::GroupEntry;
using testing::MakeDataSet;
using testing::ReadFile;
using testing::RecordingReporter;
using testing::ScratchDir;
using testing::WriteFile;

TEST(Groups, BuildAllDataTakesTheIndividualNames) {
  const DataSet d = MakeDataSet({"1", "0", "?"}, {"a", "b", "c"});
  // The list starts with stale entries that the rebuild must drop.
  TDynFilterArray list = {GroupEntry("AllData/X", {"q"}), GroupEntry("AllData/Y", {"r"})};
  uint32_t manager = 5;
  RecordingReporter r;
  // With matching labels the list becomes one AllData entry holding the individual labels, with
  // count 3 and Kind 1, and the manager index is reset to 0.
  BuildAllData(list, d, manager, r);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "AllData");
  EXPECT_EQ(list[0].Members, (AStr20{"a", "b", "c"}));
  EXPECT_EQ(list[0].MemberCount, 3);
  EXPECT_EQ(list[0].Kind, 1);
  EXPECT_EQ(manager, 0);
  EXPECT_TRUE(r.errors.empty());
}

TEST(Groups, BuildAllDataWithLabelsThatDoNotFit) {
  DataSet d = MakeDataSet({"1", "0"});
  // One label fewer than there are individuals, so labels and data disagree.
  d.IndivLabels.pop_back();
  TDynFilterArray list = {GroupEntry("AllData", {"x"}), GroupEntry("AllData/Y", {"r"})};
  uint32_t manager = 4;
  RecordingReporter r;
  // On a mismatch the list is still cut to one AllData entry, but with no members and Kind 0; the
  // manager index keeps 4 and one error is reported.
  BuildAllData(list, d, manager, r);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "AllData");
  EXPECT_TRUE(list[0].Members.empty());
  EXPECT_EQ(list[0].MemberCount, 0);
  EXPECT_EQ(list[0].Kind, 0);
  EXPECT_EQ(manager, 4);
  EXPECT_EQ(r.errors, std::vector<std::string>{
                          "Serious data inconsistency error: Indiv labels do not match data"});
}

TEST(Groups, BuildAllLoci) {
  DataSet d = MakeDataSet({"10?"});
  // The third GroupEntry argument shows up as Kind in the copies, and 0 is what locus sets carry
  // here.
  TDynFilterArray list = {GroupEntry("AllLoci", {}, 0), GroupEntry("Set", {"Locus1"}, 0)};
  uint32_t current = 1;
  RecordingReporter r;
  // On success the list becomes one AllLoci entry named from the locus labels, and current is
  // reset to 0.
  EXPECT_TRUE(BuildAllLoci(list, d, current, r));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "AllLoci");
  EXPECT_EQ(list[0].Members, (AStr20{"Locus1", "Locus2", "Locus3"}));
  EXPECT_EQ(list[0].MemberCount, 3);
  EXPECT_EQ(list[0].Kind, 0);
  EXPECT_EQ(current, 0);

  d.LocusLabels.pop_back();
  const TDynFilterArray before = {GroupEntry("AllLoci", {"x"}, 0), GroupEntry("Set", {"y"}, 0)};
  list = before;
  current = 1;
  // Unlike BuildAllData, a label mismatch here returns false and leaves both the list and current
  // as they were.
  EXPECT_FALSE(BuildAllLoci(list, d, current, r));
  EXPECT_EQ(list.size(), 2u) << "the list stays as it was";
  EXPECT_EQ(list[1].Name, "Set");
  EXPECT_EQ(current, 1);
  EXPECT_EQ(r.errors.back(), "Serious data inconsistency error: Locus labels do not match data");
}

TEST(Groups, CopyClearAndDelete) {
  TDynFilterArray source = {GroupEntry("AllData", {"a", "b"}), GroupEntry("AllData/A", {"a"}, 0),
                            GroupEntry("AllData/B", {"b", "c"})};
  source[2].MemberCount = 9;  // a stale count is corrected by the copy
  TDynFilterArray target = {GroupEntry("x", {}), GroupEntry("y", {}), GroupEntry("z", {}),
                            GroupEntry("w", {})};
  // The four-entry target is cut to the source's three, and each count is taken from the size of
  // Members rather than from the stale 9.
  CopyFilterList(source, target);
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[1].Name, "AllData/A");
  EXPECT_EQ(target[1].Kind, 0);
  EXPECT_EQ(target[2].Members, (AStr20{"b", "c"}));
  EXPECT_EQ(target[2].MemberCount, 2);

  // Deleting recounts too: the entry with a stale count of 7 comes out with 1.
  target[1].MemberCount = 7;
  DeleteFilterEntry(target, 0);
  ASSERT_EQ(target.size(), 2u);
  EXPECT_EQ(target[0].Name, "AllData/A");
  EXPECT_EQ(target[0].MemberCount, 1);
  EXPECT_EQ(target[1].Name, "AllData/B");
  DeleteFilterEntry(target, 5);  // beyond the end
  EXPECT_EQ(target.size(), 2u);
  DeleteFilterEntry(target, 1);
  ASSERT_EQ(target.size(), 1u);
  // Deleting entry 0 from a one-entry list does nothing.
  DeleteFilterEntry(target, 0);
  EXPECT_EQ(target.size(), 1u) << "a list of one entry stays";

  ClearFilterList(target);
  EXPECT_TRUE(target.empty());
}

TEST(Groups, ShortAndDisplayNames) {
  // ShortName keeps the text after the last '/', the whole name when there is none and an empty
  // string when the name ends in '/'.
  EXPECT_EQ(ShortName("AllData/Pop1/North"), "North");
  EXPECT_EQ(ShortName("AllData"), "AllData");
  EXPECT_EQ(ShortName("AllData/"), "");
  // true gives the full path, false the short name.
  EXPECT_EQ(DisplayName("AllData/Pop1", true), "AllData/Pop1");
  EXPECT_EQ(DisplayName("AllData/Pop1", false), "Pop1");
}

TEST(Groups, LevelsAndCounts) {
  const TDynFilterArray list = {GroupEntry("AllData", {}), GroupEntry("AllData/A", {"x"}),
                                GroupEntry("AllData/A/x", {"x"}), GroupEntry("AllData/B", {"y"})};
  // A level is the number of '/'-separated parts: "AllData" is 1 and "AllData/A/x" is 3; an index
  // past the end gives 0.
  EXPECT_EQ(GroupLevel(list, 0), 1);
  EXPECT_EQ(GroupLevel(list, 2), 3);
  EXPECT_EQ(GroupLevel(list, 4), 0) << "beyond the end";
  EXPECT_EQ(CountGroupsAtLevel(list, 1), 1u);
  // Level 2 holds AllData/A and AllData/B.
  EXPECT_EQ(CountGroupsAtLevel(list, 2), 2u);
  EXPECT_EQ(CountGroupsAtLevel(list, 4), 0u);
  EXPECT_EQ(CountGroupsAtLevel({GroupEntry("AllData", {})}, 1), 0u) << "fewer than two entries";
  EXPECT_EQ(GroupNamesAtLevel(list, 2), (AString{"AllData/A", "AllData/B"}));
  // The second list, with levels 1 and 3 only, gives 2, so the result is not simply the deepest
  // level.
  EXPECT_EQ(LevelCount(list), 3u);
  EXPECT_EQ(LevelCount({GroupEntry("AllData", {}), GroupEntry("AllData/A/x", {"x"})}), 2u);
  EXPECT_EQ(LevelCount({GroupEntry("AllData", {})}), 1u);
  EXPECT_EQ(LevelCount({}), 0u);
}

TEST(Groups, FindGroupOfTheFirstGroupAfterAllData) {
  const TDynFilterArray list = {GroupEntry("AllData", {"i", "j", "k"}),
                                GroupEntry("AllData/A", {"j"}), GroupEntry("AllData/B", {"k", "i"}),
                                GroupEntry("AllData/C", {"i"})};
  // "i" is in both B and C; getting 2 shows the first match after index 0 wins and 0 means none.
  EXPECT_EQ(FindGroupOf(list, "i"), 2u);
  EXPECT_EQ(FindGroupOf(list, "j"), 1u);
  EXPECT_EQ(FindGroupOf(list, "I"), 0u) << "case matters";
  EXPECT_EQ(FindGroupOf({GroupEntry("AllData", {"i"})}, "i"), 0u) << "AllData is not searched";
}

// ---- writing the blocks

std::string WriteGroups(const TDynFilterArray& list, RecordingReporter& r) {
  // Captures what the stream writer produces so tests can compare whole blocks as text.
  std::ostringstream out;
  WriteGroupsBlock(out, list, r);
  return out.str();
}

TEST(GroupBlocks, AListOfOnlyAllDataWritesNothing) {
  ScratchDir dir;
  RecordingReporter r;
  // A list holding only AllData, or nothing, produces no text, not even a header.
  EXPECT_EQ(WriteGroups({GroupEntry("AllData", {"a"})}, r), "");
  EXPECT_EQ(WriteGroups({}, r), "");
  // With only AllLoci the file writer never creates the file.
  WriteLocusSetsBlock("none.txt", true, {GroupEntry("AllLoci", {"L"}, 0)}, r);
  EXPECT_FALSE(std::filesystem::exists("none.txt")) << "no file is opened";
}

TEST(GroupBlocks, TwoGroupsAsFiveLines) {
  RecordingReporter r;
  const TDynFilterArray list = {GroupEntry("AllData", {"x", "y", "z"}),
                                GroupEntry("AllData/A", {"x", "y"}),
                                GroupEntry("AllData/B", {"z"})};
  // Layout: a blank line, the header, one "name= members joined by ', ';" line per entry after the
  // first, then "*", each ended by CR LF.
  EXPECT_EQ(WriteGroups(list, r), "\r\n[Groups]\r\nAllData/A= x, y;\r\nAllData/B= z;\r\n*\r\n");
  EXPECT_TRUE(r.errors.empty());
  std::ostringstream out;
  WriteLocusSetsBlock(out, {GroupEntry("AllLoci", {}, 0), GroupEntry("Set1", {"L1", "L2"}, 0)}, r);
  EXPECT_EQ(out.str(), "\r\n[LocusSets]\r\nSet1= L1, L2;\r\n*\r\n");
}

TEST(GroupBlocks, SeparatorsAreRemovedFromNamesWithOneMessage) {
  RecordingReporter r;
  const TDynFilterArray list = {GroupEntry("AllData", {}),
                                GroupEntry("G", {"a,b", "c;d", "e=f", "g"}),
                                GroupEntry("H", {"x,"})};
  // ',', ';' and '=' are dropped from member names on output, so "a,b" becomes "ab" and "x,"
  // becomes "x", and four bad names give one message.
  EXPECT_EQ(WriteGroups(list, r), "\r\n[Groups]\r\nG= ab, cd, ef, g;\r\nH= x;\r\n*\r\n");
  EXPECT_EQ(r.errors, std::vector<std::string>{
                          "One or more individual names contained one of the characters \",\" or "
                          "\";\" or \"=\", which have been removed."});
  EXPECT_EQ(list[1].Members[0], "a,b") << "the list keeps its names";
  std::ostringstream out;
  RecordingReporter r2;
  // The locus block has its own message, naming locus names.
  WriteLocusSetsBlock(out, {GroupEntry("AllLoci", {}, 0), GroupEntry("S", {"l=1"}, 0)}, r2);
  EXPECT_EQ(r2.errors, std::vector<std::string>{
                           "One or more locus names contained one of the characters \",\" or "
                           "\";\" or \"=\", which have been removed."});
}

TEST(GroupBlocks, FileWritersRewriteOrAppend) {
  ScratchDir dir;
  RecordingReporter r;
  WriteFile("f.txt", "data\r\n*\r\n");
  const TDynFilterArray groups = {GroupEntry("AllData", {}), GroupEntry("AllData/A", {"x"})};
  // false appends the block after the text already in the file.
  WriteGroupsBlock("f.txt", false, groups, r);
  EXPECT_EQ(ReadFile("f.txt"), "data\r\n*\r\n\r\n[Groups]\r\nAllData/A= x;\r\n*\r\n");
  // true rewrites the file so it holds only the block.
  WriteGroupsBlock("f.txt", true, groups, r);
  EXPECT_EQ(ReadFile("f.txt"), "\r\n[Groups]\r\nAllData/A= x;\r\n*\r\n");
  // A path that cannot be opened throws IoError instead of reporting through the reporter.
  EXPECT_THROW(WriteGroupsBlock("no/such/folder/f.txt", true, groups, r), IoError);
}

// ---- reading the blocks

struct ReadOutcome {
  // The lists after both reads plus every reported error, so one case can check groups, locus sets
  // and messages together.
  TDynFilterArray groups;
  TDynFilterArray locus_sets;
  std::vector<std::string> errors;
};

// Three individuals x, y and z over two loci, so AllLoci reads as Locus1 and Locus2.
const DataSet kData = MakeDataSet({"10", "01", "11"}, {"x", "y", "z"});

ReadOutcome ReadBlocks(const std::string& text, const TDynFilterArray& groups_before = {},
                       const TDynFilterArray& sets_before = {}) {
  // The file name is relative, so each test creates its ScratchDir before calling this.
  WriteFile("blocks.txt", text);
  ReadOutcome o{groups_before, sets_before, {}};
  RecordingReporter r;
  uint32_t manager = 3, current = 2;
  // Both readers take the same file, so one text can hold both blocks.
  ReadGroupsBlock("blocks.txt", o.groups, kData, manager, r);
  ReadLocusSetsBlock("blocks.txt", o.locus_sets, kData, current, r);
  o.errors = r.errors;
  return o;
}

TEST(GroupBlocks, ReadingTheWrittenBlockBack) {
  ScratchDir dir;
  // The data lines ahead of the blocks are passed over, and AllData is rebuilt from kData although
  // the file has no AllData line.
  const ReadOutcome o = ReadBlocks(
      "x y z\r\n1 0 1\r\n*\r\n\r\n[Groups]\r\nAllData/A= x, y;\r\nAllData/B= z;\r\n*\r\n"
      "\r\n[LocusSets]\r\nS= Locus2;\r\n*\r\n");
  EXPECT_TRUE(o.errors.empty()) << ::testing::PrintToString(o.errors);
  ASSERT_EQ(o.groups.size(), 3u);
  EXPECT_EQ(o.groups[0].Name, "AllData");
  EXPECT_EQ(o.groups[0].Members, (AStr20{"x", "y", "z"}));
  EXPECT_EQ(o.groups[1].Name, "AllData/A");
  EXPECT_EQ(o.groups[1].Members, (AStr20{"x", "y"}));
  EXPECT_EQ(o.groups[1].MemberCount, 2);
  // Read groups get Kind 1; locus sets read below get Kind 0.
  EXPECT_EQ(o.groups[1].Kind, 1);
  EXPECT_EQ(o.groups[2].MemberCount, 1);
  EXPECT_EQ(o.groups[2].Kind, 1);
  ASSERT_EQ(o.locus_sets.size(), 2u);
  EXPECT_EQ(o.locus_sets[0].Name, "AllLoci");
  EXPECT_EQ(o.locus_sets[0].Members, (AStr20{"Locus1", "Locus2"}));
  EXPECT_EQ(o.locus_sets[1].Members, (AStr20{"Locus2"}));
  EXPECT_EQ(o.locus_sets[1].Kind, 0);
}

TEST(GroupBlocks, SpacesTabsAndCommentsAreIgnored) {
  ScratchDir dir;
  // Spaces and tabs are dropped inside the header and names, so "All Data/ Pop 1" becomes
  // "AllData/Pop1"; text after ';' is ignored, whatever it holds, and bare LF line ends are read.
  const ReadOutcome o =
      ReadBlocks(" [ Groups ]\t\nAll Data/ Pop 1 =\tx ,  y ; the comment, with = and ;\n*\n");
  EXPECT_TRUE(o.errors.empty());
  ASSERT_EQ(o.groups.size(), 2u);
  EXPECT_EQ(o.groups[1].Name, "AllData/Pop1");
  EXPECT_EQ(o.groups[1].Members, (AStr20{"x", "y"}));
}

TEST(GroupBlocks, MemberSplitting) {
  ScratchDir dir;
  struct Case {
    const char* line;
    AStr20 members;
  };
  const std::vector<Case> cases = {
      {"G=x,,y;", {"x", ""}},    // an empty member ends the list
      {"G=,x;", {""}},           // so does a comma at the start
      {"G=a,b,;", {"a", "b,"}},  // a final comma stays with the last member
      {"G=a;", {"a"}},          {"G=abcdefghijklmnopqrstuvwxy;", {"abcdefghijklmnopqrst"}},
  };
  for (const auto& c : cases) {
    const ReadOutcome o = ReadBlocks(std::string("[Groups]\n") + c.line + "\n*\n");
    ASSERT_EQ(o.groups.size(), 2u) << c.line;
    EXPECT_EQ(o.groups[1].Members, c.members) << c.line;
    // MemberCount always follows the size of the member list as read.
    EXPECT_EQ(o.groups[1].MemberCount, c.members.size()) << c.line;
  }
}

TEST(GroupBlocks, AHeaderOnTheLastLineOrNoneLeavesTheListUnchanged) {
  ScratchDir dir;
  const TDynFilterArray before = {GroupEntry("AllData", {"old"}),
                                  GroupEntry("AllData/Old", {"old"})};
  // A header as the last line, with or without its line end, no header at all, or an empty file
  // leaves both lists as they were and reports nothing.
  for (const std::string text : {"1 0\n*\n[Groups]", "1 0\n*\n[Groups]\r\n", "1 0\n*\n", ""}) {
    const ReadOutcome o = ReadBlocks(text, before, before);
    EXPECT_TRUE(o.errors.empty());
    ASSERT_EQ(o.groups.size(), 2u) << text;
    EXPECT_EQ(o.groups[1].Name, "AllData/Old");
    EXPECT_EQ(o.locus_sets.size(), 2u);
  }
}

TEST(GroupBlocks, ReadingErrorsKeepTheEntriesBefore) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> errors;
    size_t groups;  // entries kept, AllData included
  };
  // From these cases, a ';' problem gives "(2)" and a missing '=' or name, a blank line or a
  // missing "*" gives "(1)"; entries read before the bad line stay.
  const std::vector<Case> cases = {
      {"block without its * line before the next block",
       "[Groups]\nA=x;\nB=y,z;\n[LocusSets]\nS=Locus1;\n*\n",
       {"Cannot read [Groups] block(1)"},
       3},
      {"blank line", "[Groups]\nA=x;\n\nB=y;\n*\n", {"Cannot read [Groups] block(1)"}, 2},
      {"line without =", "[Groups]\nA x;\n*\n", {"Cannot read [Groups] block(1)"}, 1},
      {"nothing before =", "[Groups]\n=x;\n*\n", {"Cannot read [Groups] block(1)"}, 1},
      {"nothing after =", "[Groups]\nA=\n*\n", {"Cannot read [Groups] block(1)"}, 1},
      {"no ;", "[Groups]\nA=x;\nB=y\n*\n", {"Cannot read [Groups] block(2)"}, 2},
      {"nothing before ;", "[Groups]\nA=;\n*\n", {"Cannot read [Groups] block(2)"}, 1},
      {"empty line right after the header", "[Groups]\n\n", {"Cannot read [Groups] block(1)"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome o = ReadBlocks(c.text);
    EXPECT_EQ(o.errors, c.errors);
    ASSERT_EQ(o.groups.size(), c.groups);
    // Every kept entry's count must match its members, including those read before the error.
    for (const auto& e : o.groups) EXPECT_EQ(e.MemberCount, e.Members.size()) << e.Name;
  }
  // The locus set reader uses the same scheme: a line without ';' gives "(2)".
  const ReadOutcome o = ReadBlocks("[LocusSets]\nS=Locus1\n");
  EXPECT_EQ(o.errors, std::vector<std::string>{"Cannot read [LocusSets] block(2)"});
}

TEST(GroupBlocks, AMemberStarOrBracketOrTheEndOfTheFileEndsTheBlock) {
  ScratchDir dir;
  // A keeps "*" as a member, yet B is never read, so the block ends after that line.
  ReadOutcome o = ReadBlocks("[Groups]\nA=x,*;\nB=y;\n*\n");
  EXPECT_TRUE(o.errors.empty());
  ASSERT_EQ(o.groups.size(), 2u);
  EXPECT_EQ(o.groups[1].Members, (AStr20{"x", "*"}));
  // A member starting with '[' ends the block the same way, leaving only A.
  o = ReadBlocks("[Groups]\nA=x,[y;\nB=y;\n");
  ASSERT_EQ(o.groups.size(), 2u);
  o = ReadBlocks("[Groups]\nA=x;\nB=y;");  // no "*": the end of the file ends it
  EXPECT_TRUE(o.errors.empty());
  ASSERT_EQ(o.groups.size(), 3u);
  EXPECT_EQ(o.groups[2].MemberCount, 1);
}

TEST(GroupBlocks, AFileThatCannotBeOpenedThrows) {
  ScratchDir dir;
  TDynFilterArray list;
  uint32_t manager = 0;
  RecordingReporter r;
  // A missing file throws IoError instead of being reported.
  EXPECT_THROW(ReadGroupsBlock("missing.txt", list, kData, manager, r), IoError);
}

TEST(GroupBlocks, WriteThenReadRoundTrip) {
  ScratchDir dir;
  const TDynFilterArray groups = {GroupEntry("AllData", {"x", "y", "z"}),
                                  GroupEntry("AllData/P", {"x", "y"}),
                                  GroupEntry("AllData/P/N", {"x"}), GroupEntry("AllData/Q", {"z"})};
  const TDynFilterArray sets = {GroupEntry("AllLoci", {"Locus1", "Locus2"}, 0),
                                GroupEntry("First", {"Locus1"}, 0)};
  std::ostringstream out;
  RecordingReporter r;
  // Data lines come first, as in a data file, before both blocks are appended.
  out << "x y z\r\n1 0 1\r\n0 1 1\r\n*\r\n";
  WriteGroupsBlock(out, groups, r);
  WriteLocusSetsBlock(out, sets, r);
  const ReadOutcome o = ReadBlocks(out.str());
  EXPECT_TRUE(o.errors.empty());
  ASSERT_EQ(o.groups.size(), groups.size());
  for (size_t k = 0; k < groups.size(); ++k) {
    EXPECT_EQ(o.groups[k].Name, groups[k].Name);
    EXPECT_EQ(o.groups[k].Members, groups[k].Members);
    EXPECT_EQ(o.groups[k].MemberCount, groups[k].Members.size());
    // Every group read back, AllData included, has Kind 1.
    EXPECT_EQ(o.groups[k].Kind, 1);
  }
  ASSERT_EQ(o.locus_sets.size(), 2u);
  EXPECT_EQ(o.locus_sets[1].Members, (AStr20{"Locus1"}));
}

}  // namespace
}  // namespace velk
