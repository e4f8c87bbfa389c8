// Consensus of tree texts: cluster counting, the consensus builder, the listing, and the two
// "&Trees" consensus commands end to end.
#include "trees/consensus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "test_support.h"
#include "trees/newick.h"

namespace velk {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::RecordingReporter;
using testing::RunMenu;
using testing::ScratchDir;
using testing::WriteFile;

std::string Strict(const std::vector<std::string>& trees, RecordingReporter& r) {
  return StrictConsensus(trees, r).text.value_or("<none>");
}
std::string Majority(const std::vector<std::string>& trees, uint8_t percent, RecordingReporter& r) {
  return MajorityRuleConsensus(trees, percent, r).text.value_or("<none>");
}

// Groups are half-open leaf ranges in closing order, each with the text written after its bracket.
// Lengths are dropped, a NUL after the semicolon is ignored, and an empty pair of brackets adds no
// group; in the first case (A,B) covers leaves 1 and 2, hence 1-3.
TEST(LeafTree, ReadsPlainAnnotatedAndNamedTreesByLeavesAlone) {
  const struct {
    const char* tree;
    std::vector<std::string> leaves;
    std::vector<std::string> groups;  // "first-last:label"
  } cases[] = {
      {"(C:0.300000000, (A:0.100000000, B:0.100000000):0.200000000)StdJaccard;",
       {"C", "A", "B"},
       {"1-3:", "0-3:StdJaccard"}},
      {"((A,B)100,C)100;", {"A", "B", "C"}, {"0-2:100", "0-3:100"}},
      {"((A,B)<100>,C)<TreeID~40>;", {"A", "B", "C"}, {"0-2:<100>", "0-3:<TreeID~40>"}},
      {"((A,B),(C,D));\0", {"A", "B", "C", "D"}, {"0-2:", "2-4:", "0-4:"}},
      {"(A,(),B);", {"A", "B"}, {"0-2:"}},
  };
  for (const auto& c : cases) {
    const LeafTree t = ParseLeafTree(c.tree);
    EXPECT_EQ(t.leaves, c.leaves) << c.tree;
    std::vector<std::string> groups;
    for (const auto& g : t.groups)
      groups.push_back(std::to_string(g.first) + "-" + std::to_string(g.last) + ":" + g.label);
    EXPECT_EQ(groups, c.groups) << c.tree;
  }
}

// A random multifurcating tree over the labels, written as plain Newick with lengths.
std::string RandomTree(std::mt19937_64& g, std::vector<std::string> parts, bool lengths) {
  // Each pass shuffles and merges the last two or three parts into one group until a single part
  // is left, so every inner group has two or three members; with three labels one pass may take
  // all of them.
  while (parts.size() > 1) {
    std::shuffle(parts.begin(), parts.end(), g);
    const size_t take = std::min<size_t>(parts.size(), 2 + g() % 2);
    std::string group = "(";
    for (size_t k = 0; k < take; ++k) {
      group += (k ? ", " : "") + parts.back() + (lengths ? ":0.100000000" : "");
      parts.pop_back();
    }
    parts.push_back(group + ")");
  }
  return parts[0] + "Name;";
}

std::vector<std::string> Labels(size_t n) {
  std::vector<std::string> labels;
  // 100 + i with its first digit dropped pads to two digits: i = 7 gives 107, then T07; this holds
  // below 100 labels.
  for (size_t i = 1; i <= n; ++i) labels.push_back("T" + std::to_string(100 + i).substr(1));
  return labels;
}

// The counting by leaves agrees with the plain way: each list of TreeClusters looked up label by
// label and compared with every entry of the table.
TEST(ClusterTable, CountingAgreesWithThePlainListsOnRandomTrees) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 g(seed);
  for (int round = 0; round < 20; ++round) {
    const auto labels = Labels(3 + g() % 10);
    std::vector<std::string> trees;
    for (int t = 0; t < 12; ++t) trees.push_back(RandomTree(g, labels, true));

    // The table is keyed by the first tree's leaves; RandomTree keeps the same labels in every
    // tree.
    ClusterTable fast(ConsensusLeafLabels(trees[0]));
    RecordingReporter r;
    for (const auto& tree : trees) CountTreeClusters(fast, tree, r);

    // Clusters in order of first appearance, with their counts; the fast table must give the same
    // order, not only the same set.
    std::vector<std::pair<std::string, uint32_t>> plain;
    const auto first = LeafLabels(trees[0], TreeForm::Plain);
    for (const auto& tree : trees)
      for (const auto& list : TreeClusters(tree)) {
        std::string bytes(first.size(), '\0');
        size_t start = 0;
        // The bound includes list.size() so that the item after the last comma is read; an npos
        // from find is clamped to the end, and start then passes it and ends the loop.
        while (start <= list.size()) {
          size_t end = std::min(list.find(',', start), list.size());
          const auto it = std::find(first.begin(), first.end(), list.substr(start, end - start));
          // Every label is found because all trees share the first tree's labels.
          bytes[it - first.begin()] = 1;
          start = end + 1;
        }
        auto hit = std::find_if(plain.begin(), plain.end(),
                                [&](const auto& e) { return e.first == bytes; });
        if (hit == plain.end()) {
          plain.emplace_back(bytes, 1);
        } else {
          ++hit->second;
        }
      }
    ASSERT_EQ(fast.entries().size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) {
      EXPECT_EQ(fast.Bytes(k), plain[k].first);
      EXPECT_EQ(fast.Size(k), std::count(plain[k].first.begin(), plain[k].first.end(), 1));
      EXPECT_EQ(fast.entries()[k].count, plain[k].second);
    }
    EXPECT_TRUE(r.errors.empty());
  }
}

// A,X names an unknown leaf and is dropped; B,A is the same set as A,B and raises its count to 2;
// the tree with Q loses both its clusters, since each contains Q, making three messages in all.
TEST(ClusterTable, UnknownLeafDropsTheClusterWithItsMessage) {
  ClusterTable table({"A", "B", "C"});
  RecordingReporter r;
  RegisterCluster(table, "A,B", r);
  RegisterCluster(table, "A,X", r);
  RegisterCluster(table, "B,A", r);
  CountTreeClusters(table, "((A,Q),C);", r);
  ASSERT_EQ(table.entries().size(), 1u);
  EXPECT_EQ(table.entries()[0].count, 2u);
  EXPECT_EQ(r.errors, std::vector<std::string>(3, kInconsistentOtus));
}

// Strict results carry no labels; majority results label each accepted group and the root with the
// rounded support percentage.
TEST(Consensus, WorkedExamples) {
  const struct {
    std::vector<std::string> trees;
    int percent;  // -1: strict
    const char* expected;
  } cases[] = {
      {{"((A,B),C);", "((A,C),B);"}, -1, "(A,B,C);"},
      // AB and AC are each in one of two trees: not above half, so neither is accepted.
      {{"((A,B),C);", "((A,C),B);"}, 70, "(A,B,C)100;"},
      {{"((A,B),C);", "((A,B),C);", "((A,B),C);"}, 70, "((A,B)100,C)100;"},
      {{"((A,B),(C,D));", "((A,B),(C,D));"}, -1, "((A,B),(C,D));"},
      {{"(C:0.3, (A:0.1, B:0.1):0.2)StdJaccard;", "(C:0.3, (A:0.1, B:0.1):0.2)StdJaccard;"},
       -1,
       "((A,B),C);"},
      // The placement steps would put a "(" inside a label here ("(T(07,T01)"): the groups are
      // written directly instead.
      {{"(((T08,T03),(T05,T04)),((T07,T01),(T02,T06)));"},
       -1,
       "(((T08,T03),(T05,T04)),((T07,T01),(T02,T06)));"},
      {{"(((T08,T03),(T05,T04)),((T07,T01),(T02,T06)));"},
       70,
       "(((T08,T03)100,(T05,T04)100)100,((T07,T01)100,(T02,T06)100)100)100;"},
      // Support labels and names of earlier consensus trees do not enter the leaves.
      {{"((A,B)100,C)100;", "((A,B)<67>,C)Name;"}, 70, "((A,B)100,C)100;"},
  };
  for (const auto& c : cases) {
    RecordingReporter r;
    const std::string got =
        c.percent < 0 ? Strict(c.trees, r) : Majority(c.trees, static_cast<uint8_t>(c.percent), r);
    EXPECT_EQ(got, c.expected) << c.trees[0] << " " << c.percent;
    EXPECT_TRUE(r.errors.empty()) << c.expected;
  }
}

TEST(Consensus, ThresholdBelowHalfActsAsHalfAndNeedsMoreThanHalf) {
  // AB in 3 of 5 trees, CD in 2 of 5: at 30 % (raised to 50 %, Round(2.5) = 2) AB is accepted,
  // CD is not, being in no more than half of the trees.
  const std::vector<std::string> trees = {"((A,B),(C,D));", "((A,B),(C,D));", "((A,B),C,D);",
                                          "((A,C),B,D);", "((A,D),B,C);"};
  RecordingReporter r;
  EXPECT_EQ(Majority(trees, 30, r), "((A,B)60,C,D)100;");
  EXPECT_EQ(Majority(trees, 50, r), "((A,B)60,C,D)100;");
  // At 70 % five trees need nearbyint(3.5) = 4, rounded to even, and AB's 3 falls short.
  EXPECT_EQ(Majority(trees, 70, r), "(A,B,C,D)100;");
}

// One tree with default options: the reporter records a single question whose text is the first
// placement step of A, B, C and D in turn.
TEST(Consensus, TestBoxShowsTheFirstPlacementStepOfEachLeaf) {
  RecordingReporter r;
  ClusterTable table({"A", "B", "C", "D"});
  CountTreeClusters(table, "((A,B),(C,D));", r);
  ASSERT_TRUE(ConsensusTree(TTrees{}, table, 1, r));
  ASSERT_EQ(r.asks.size(), 1u);
  EXPECT_EQ(r.asks[0], "0 0 1 1 ");
}

// 150 % needs more trees than there are, so no tree is built and one error is raised, yet the
// listing still shows the counted clusters.
TEST(Consensus, ThresholdAboveAllTreesBuildsNothing) {
  RecordingReporter r;
  const ConsensusResult c = MajorityRuleConsensus({"((A,B),C);"}, 150, r);
  EXPECT_FALSE(c.text);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(c.listing.find("110 1x= 100.00 %"), std::string::npos);
}

// Every consensus reads back as exactly the accepted clusters with their labels, whatever the
// trees: the mended builder never writes a bracket inside a label or drops a group.
TEST(Consensus, ResultReadsBackAsExactlyTheAcceptedClusters) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 g(seed);
  for (int round = 0; round < 300; ++round) {
    const auto labels = Labels(3 + g() % 12);
    // Trees that share part of their structure: a few fixed groups, the rest random.
    std::vector<std::string> base = labels;
    std::shuffle(base.begin(), base.end(), g);
    const size_t fixed = g() % (labels.size() / 2 + 1);
    std::vector<std::string> trees;
    const size_t count = 1 + g() % 12;
    for (size_t t = 0; t < count; ++t) {
      std::vector<std::string> parts(base.begin() + 2 * fixed, base.end());
      for (size_t k = 0; k < fixed; ++k)
        parts.push_back("(" + base[2 * k] + "," + base[2 * k + 1] + ")");
      // Now and then a group of one leaf.
      if (g() % 3 == 0 && parts.size() > 2 && parts[0][0] != '(') parts[0] = "(" + parts[0] + ")";
      trees.push_back(RandomTree(g, parts, false));
    }
    // Any percentage from 0 to 100; the expectation below raises it to one half.
    const uint8_t percent = static_cast<uint8_t>(g() % 101);
    RecordingReporter r;
    const ConsensusResult c = MajorityRuleConsensus(trees, percent, r);
    ASSERT_TRUE(c.text) << trees[0];

    const ClusterTable table = CountAllTreeClusters(trees, r);
    // The same rule: a count must reach the rounded share of the trees and also exceed half of
    // them, and each accepted group is labelled with its support, so 2 of 3 trees gives 67.
    const double threshold = std::max(0.5, percent / 100.0);
    const double required = std::nearbyint(count * threshold);
    std::vector<std::pair<std::string, std::string>> expected, got;
    for (size_t k = 0; k < table.entries().size(); ++k) {
      const auto& e = table.entries()[k];
      if (e.count >= required && 2 * e.count > count)
        expected.emplace_back(
            table.Bytes(k),
            std::to_string(static_cast<int>(std::nearbyint(100.0 * e.count / count))));
    }
    const LeafTree t = ParseLeafTree(*c.text);
    ASSERT_EQ(t.leaves.size(), labels.size()) << *c.text;
    for (const auto& grp : t.groups) {
      std::string bytes(labels.size(), '\0');
      // The group's half-open leaf range becomes a membership byte string indexed like the table,
      // so it compares with the table's entries.
      for (uint32_t i = grp.first; i < grp.last; ++i) bytes[table.LeafIndex(t.leaves[i])] = 1;
      got.emplace_back(bytes, grp.label);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << *c.text << " from " << trees[0] << " at " << int(percent);
    // A second reading by TreeClusters must find the same number of groups as were accepted.
    EXPECT_EQ(TreeClusters(*c.text).size(), expected.size()) << *c.text;
    // Stops at the first failing round so that one bad case is reported, not hundreds.
    if (HasFailure()) return;
  }
}

TEST(Consensus, TheOnePassContainersAgreeWithEveryPairCompared) {
  // Random trees, some with a leaf written twice, so that accepted clusters may overlap without
  // nesting and the one-pass search must give way to the pairs.
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 g(seed);
  for (int round = 0; round < 300; ++round) {
    auto labels = Labels(2 + g() % 12);
    std::vector<std::string> trees;
    const size_t count = 1 + g() % 6;
    for (size_t t = 0; t < count; ++t) {
      auto leaves = labels;
      // In a quarter of the trees one label is written twice.
      if (g() % 4 == 0) leaves.push_back(labels[g() % labels.size()]);
      trees.push_back(RandomTree(g, leaves, g() % 2 == 0));
    }
    RecordingReporter r;
    const ClusterTable table = CountAllTreeClusters(trees, r);
    // Random options: the first field 0 or 1, the second 1, the third a fraction from 0 to 1 in
    // hundredths.
    const TTrees options{static_cast<uint8_t>(g() % 2), 1, (g() % 101) / 100.0};
    RecordingReporter fast_r, plain_r;
    EXPECT_EQ(ConsensusTree(options, table, static_cast<uint32_t>(count), fast_r),
              ConsensusTreeByPairs(options, table, static_cast<uint32_t>(count), plain_r))
        << trees[0];
    // The two builders must also raise the same errors and questions, in the same order.
    EXPECT_EQ(fast_r.errors, plain_r.errors);
    EXPECT_EQ(fast_r.asks, plain_r.asks);
  }
}

// One tree in which each cluster is one leaf larger than the one inside it.
std::string Ladder(size_t leaves) {
  // leaves − 1 opening brackets, then each leaf after a1 closes one: Ladder(3) is ((a1,a2),a3);
  // with two clusters.
  std::string t(leaves - 1, '(');
  t += "a1";
  for (size_t i = 2; i <= leaves; ++i) t += ",a" + std::to_string(i) + ")";
  return t + ";";
}

TEST(Consensus, ALadderOfManyLeavesIsItsOwnConsensus) {
  // 20000 leaves tests depth and size; the pair-by-pair builder and the listing comparison run
  // only up to 200.
  for (const size_t leaves : {2, 3, 200, 20000}) {
    SCOPED_TRACE(leaves);
    const std::string tree = Ladder(leaves);
    RecordingReporter r;
    const ConsensusResult c = StrictConsensus({tree}, r, false);
    EXPECT_FALSE(c.refused);
    EXPECT_EQ(c.text, tree);
    EXPECT_EQ(c.table.entries().size(), leaves - 1);
    if (leaves <= 200) {
      const ClusterTable table = CountAllTreeClusters({tree}, r);
      EXPECT_EQ(ConsensusTreeByPairs(TTrees{}, table, 1, r), tree);
      EXPECT_EQ(ClusterListing(c.table, 1, kStrictListingTitle),
                StrictConsensus({tree}, r).listing);
    }
  }
}

// 69999 clusters exceed the 65535 limit, so the input is refused before counting and the table
// stays empty; Ladder(65536) has exactly 65535 and is not refused.
TEST(Consensus, ATreeWithMoreClustersThanTheTableHoldsIsRefusedBeforeCounting) {
  RecordingReporter r;
  const ConsensusResult c = StrictConsensus({Ladder(70000)}, r);
  EXPECT_TRUE(c.refused);
  EXPECT_FALSE(c.text);
  EXPECT_TRUE(c.table.entries().empty());
  EXPECT_EQ(r.errors, std::vector<std::string>{"Consensus tree 1 holds 69999 clusters; at most "
                                               "65535 clusters can be evaluated. No consensus "
                                               "built."});
  EXPECT_FALSE(ConsensusInputRefusal({Ladder(65536)}));
}

// Three registrations read as three trees: counts 1 and 2 give 33.33 % and 66.67 %, listed in
// registration order as digit rows under a tens row and a units row.
TEST(ClusterListing, DigitRowsClusterLinesAndLeafNames) {
  ClusterTable table(Labels(10));
  RecordingReporter r;
  const std::string all = "T01,T02,T03,T04,T05,T06,T07,T08,T09,T10";
  RegisterCluster(table, "T01,T02", r);
  RegisterCluster(table, all, r);
  RegisterCluster(table, all, r);
  const std::string listing = ClusterListing(table, 3, kStrictListingTitle);
  std::string expected =
      "Clusters found during Strict Consensus Construction\r\n\r\n"
      "0000000001\r\n1234567890\r\n"
      "1100000000 1x= 33.33 %\r\n"
      "1111111111 2x= 66.67 %\r\n"
      "\r\n...where...\r\n";
  for (int i = 1; i <= 10; ++i)
    expected += "OTU #" + std::to_string(i) + "= " + Labels(10)[i - 1] + "\r\n";
  expected += "\r\n";
  EXPECT_EQ(listing, expected);

  // Fewer than ten leaves: the units row alone; 12 leaves: 000000000111 above it.
  EXPECT_NE(ClusterListing(ClusterTable(Labels(3)), 1, "t").find("t\r\n\r\n123\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(
      ClusterListing(ClusterTable(Labels(12)), 1, "t").find("\r\n000000000111\r\n123456789012\r\n"),
      std::string::npos);
}

TEST(ConsensusCommands, StrictAndMajorityWriteTreeAndListing) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // The s suffix keeps the embedded NULs in the string; the two trees, named X and Y, are
  // separated by a NUL and CR LF.
  WriteFile("intree.ph", "((A:1, B:1):1, C:1)X;\0\r\n((A:1, C:1):1, B:1)Y;\0\r\n"s);
  RunMenu(p, ui, {"Trees", "Strict Consensus"});
  // AB and AC are each in one of the two trees, so strict consensus keeps only the root.
  EXPECT_EQ(ReadFile("constree.ph"), "(A,B,C);\r\n");
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{"Building strict consensus..."});
  ASSERT_GE(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Warning");
  EXPECT_EQ(ui.messages()[0].text,
            "This function is still under development and may not work reliably\r\n"
            "Do you wish to continue anyway");
  EXPECT_EQ(ui.messages()[1].caption, "TEST");
  EXPECT_EQ(ReadFile("analysis.txt"),
            "Clusters found during Strict Consensus Construction\r\n\r\n123\r\n"
            "110 1x= 50.00 %\r\n111 2x= 100.00 %\r\n101 1x= 50.00 %\r\n"
            "\r\n...where...\r\nOTU #1= A\r\nOTU #2= B\r\nOTU #3= C\r\n\r\n");

  ui.QueueAnswer(Answer::Yes);  // continue
  ui.QueueAnswer(Answer::Yes);  // append to the consensus tree file
  RunMenu(p, ui, {"Trees", "Majority Rule Consensus"});
  // The second consensus is appended after the first, and majority consensus labels its root 100.
  EXPECT_EQ(ReadFile("constree.ph"), "(A,B,C);\r\n(A,B,C)100;\r\n");
  EXPECT_EQ(ui.statuses().back(), "Building majority rule consensus... experimental");
  EXPECT_NE(
      ReadFile("analysis.txt").find("Clusters found during Majority Rule Consensus construction"),
      std::string::npos);
}

TEST(ConsensusCommands, NoAnswerMissingFileAndEmptyFile) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // Answering No to the warning stops the majority command after that one message.
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, {"Trees", "Majority Rule Consensus"});
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text,
            "This function is still under development and DOES NOT work reliably\r\n"
            "Do you wish to continue anyway");
  RunMenu(p, ui, {"Trees", "Strict Consensus"});
  EXPECT_EQ(ui.LastMessage("Error"),
            "Consensus tree input file was not found.\r\nintree.ph\r\nIt is chosen with "
            "\"File\" > \"Select File Names\" > \"Select Consensus Tree Input File\".");
  EXPECT_TRUE(ui.statuses().empty());
  // A blank line, then a line with an asterisk: the tree after it is not read, and the file counts
  // as holding no tree.
  WriteFile("intree.ph", "\r\n*\r\n((A,B),C);\r\n");
  RunMenu(p, ui, {"Trees", "Strict Consensus"});
  EXPECT_EQ(ui.LastMessage("Error"), "The consensus tree input file holds no tree.");
  EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
}

TEST(ConsensusCommands, TheChosenFilesFeedTheCommands) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  WriteFile("mine.ph", "((A,B),C);\r\n");
  // Queued paths answer the two file dialogs; the strict command then reads mine.ph and writes
  // cons.ph in place of the default names.
  ui.QueueFile(dir.File("mine.ph"));
  RunMenu(p, ui, {"File", "Select File Names", "Select Consensus Tree Input File"});
  ui.QueueFile(dir.File("cons.ph"));
  RunMenu(p, ui, {"File", "Select File Names", "Select Consensus Tree Output File"});
  RunMenu(p, ui, {"Trees", "Strict Consensus"});
  EXPECT_EQ(ReadFile("cons.ph"), "((A,B),C);\r\n");
  EXPECT_FALSE(std::filesystem::exists("constree.ph"));
}

TEST(ConsensusCommands, ThroughTheBatchRunner) {
  ScratchDir dir;
  // Three trees: AB in two of them, AC in one, CD in one.
  WriteFile("in.ph", "((A,B),(C,D));\r\n((A,B),C,D);\r\n((A,C),(B,D));\r\n");
  std::istringstream in(
      "set ConsensusInFileName in.ph\n"
      "set ConsensusOutFileName out.ph\n"
      "run Trees > Strict Consensus\n"
      "set MRConsensusThreshold 60\n"
      "run Trees > Majority Rule Consensus\n");
  std::ostringstream out, err;
  // Given "-", the runner takes the script from the in stream.
  ASSERT_EQ(BatchMain({"-"}, in, out, err), 0) << err.str();
  // Strict needs all three trees, so only the root remains; at 60 %, nearbyint(1.8) = 2 and 2 >
  // 1.5, so AB is accepted and labelled 67.
  EXPECT_EQ(ReadFile("out.ph"), "(A,B,C,D);\r\n((A,B)67,C,D)100;\r\n");
  // In the batch run the TEST box is answered by itself and logged on the error stream.
  EXPECT_NE(err.str().find("[TEST] 0 0 0 0  -> OK"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("Building majority rule consensus... experimental"), std::string::npos);
}

}  // namespace
}  // namespace velk
