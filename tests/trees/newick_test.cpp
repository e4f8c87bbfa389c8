/*
 * Tests the Newick writer, the tree-line file writers and reader, and the two one-pass text
 * readers for leaf labels and clusters. NewickText turns a NodeTable and a tree name into text, or
 * returns nullopt after one error to the reporter. Its output is fed back through LeafLabels and
 * ForEachTreeCluster, so writing and reading are checked against each other. Literal versions of
 * the reading rules, built from repeated searches and deletions, are compared with the library on
 * many random texts.
 */
#include "trees/newick.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "tree_test_support.h"
#include "util/errors.h"

namespace velk {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::RecordingReporter;
using testing::ScratchDir;
using testing::WriteFile;

// Root 5 over leaf Z and internal node 3, which holds leaves X and Y.
NodeTable SmallTree() {
  // Arguments to Add are label, branch length, parent number and child count. Nodes are numbered
  // by position from 1: X=1, Y=2, Internal=3, Z=4, root=5.
  NodeTable t;
  t.Add("X", 0.5L, 3, 0);
  t.Add("Y", 1.0L / 3, 3, 0);
  // A negative length is kept and printed with its sign, as -0.041666667.
  t.Add("Internal", -1.0L / 24, 5, 2);
  // 0.23/0.9 = 0.25555… rounds at nine decimals to 0.255555556.
  t.Add("Z", 0.23L / 0.9L, 5, 0);
  // The root's own label never appears in the text: the name passed to NewickText takes its place
  // after the last ')'.
  t.Add("last node", 0, 0, 2);
  return t;
}

// Root 5 has children 3 and 4; the higher number is written first, so Z (4) comes before Internal
// (3), and inside it Y (2) before X (1). Items are separated by ", ".
TEST(NewickText, ChildrenInDecreasingNumberWithNineDecimals) {
  RecordingReporter rep;
  EXPECT_EQ(NewickText(SmallTree(), "StdJaccard", rep),
            "(Z:0.255555556, (Y:0.333333333, X:0.500000000):-0.041666667)StdJaccard;");
  EXPECT_TRUE(rep.errors.empty());
}

TEST(NewickText, RootIsTheFirstNodeWithoutParent) {
  // Nodes after the root are not part of the tree.
  NodeTable t = SmallTree();
  // Node 6 also has parent 0, but node 5 comes first, so node 6 is left out of the text.
  t.Add("stray", 1, 0, 0);
  RecordingReporter rep;
  EXPECT_EQ(NewickText(t, "N", rep),
            "(Z:0.255555556, (Y:0.333333333, X:0.500000000):-0.041666667)N;");
}

TEST(NewickText, ARootThatIsALeafIsItsLabelAlone) {
  NodeTable t;
  t.Add("Solo", 0.5L, 0, 0);
  t.Add("stray", 1, 0, 0);
  RecordingReporter rep;
  // A leaf root has no parentheses and no length, so the name follows the label directly: "Solo" +
  // "N" + ";".
  EXPECT_EQ(NewickText(t, "N", rep), "SoloN;");
  EXPECT_TRUE(rep.errors.empty());
}

TEST(NewickText, TableWithoutRootGivesNoText) {
  RecordingReporter rep;
  EXPECT_EQ(NewickText(NodeTable(), "N", rep), std::nullopt);
  // An empty table has no parentless node, so nothing is written and exactly one error is
  // reported.
  EXPECT_EQ(rep.errors.size(), 1u);
}

TEST(NewickText, RefusesLabelsThatWouldChangeTheTree) {
  // Each of these carries a Newick delimiter, an angle bracket, CR, LF or NUL, or is empty. The s
  // suffix keeps the embedded NUL in the string.
  for (const std::string& bad : std::vector<std::string>{"A(1)", "A)", "A,B", "A:1", "A;", "<A>",
                                                         "A<", "B>", "A\rB", "A\nB", "A\0B"s, ""}) {
    SCOPED_TRACE(bad);
    NodeTable t = SmallTree();
    // t[2] is node 2, leaf Y.
    t[2].label = bad;
    RecordingReporter rep;
    EXPECT_EQ(NewickText(t, "N", rep), std::nullopt);
    ASSERT_EQ(rep.errors.size(), 1u);
    if (!bad.empty()) {
      // The error quotes the refused label. An empty label has nothing worth searching for, so
      // only the error count is checked.
      EXPECT_NE(rep.errors[0].find("\"" + bad + "\""), std::string::npos);
    }
  }
  RecordingReporter rep;
  // The tree name goes through the same check: a ';' in it is refused.
  EXPECT_EQ(NewickText(SmallTree(), "Std;Jaccard", rep), std::nullopt);
  EXPECT_EQ(rep.errors.size(), 1u);
}

// A ladder of n leaves: leaf 1 and leaf 2 join first, every later leaf joins the tree so far.
// Labels of 20 characters make the text far longer than 640000 characters.
NodeTable Ladder(unsigned n) {
  // Node numbers follow the order of Add. Leaves 1 and 2 hang under node 3, which is the root
  // until the loop gives it a parent.
  NodeTable t;
  auto label = [](unsigned i) {
    std::string s = "Leaf" + std::to_string(i);
    // Each label is padded with 'x' to exactly 20 characters, e.g. "Leaf1" plus 15 x.
    return s + std::string(20 - s.size(), 'x');
  };
  t.Add(label(1), 1, 3, 0);
  t.Add(label(2), 1, 3, 0);
  t.Add("internal", 0, 0, 2);
  for (unsigned i = 3; i <= n; ++i) {
    // below is the current root. The new leaf is added at below+1 and the new root at below+2. For
    // i=3: below=3, node 3 gets parent 5, leaf 3 becomes node 4, and node 5 is the new root.
    const unsigned below = static_cast<unsigned>(t.Count());
    const auto parent = static_cast<uint16_t>(below + 2);
    t[below].parent = parent;
    t[below].length = 0.5L;
    // Leaf i gets length i, so lengths grow as the ladder grows.
    t.Add(label(i), i, parent, 0);
    t.Add("internal", 0, 0, 2);
  }
  return t;
}

TEST(NewickText, TreesBeyondTheOldBuffersWork) {
  // The ladder has 2n-1 = 43689 nodes.
  const unsigned n = 21845;
  const NodeTable t = Ladder(n);
  RecordingReporter rep;
  const auto text = NewickText(t, "Big", rep);
  ASSERT_TRUE(text);
  EXPECT_GT(text->size(), 640000u);
  const std::vector<str20> labels = LeafLabels(*text, TreeForm::Plain);
  ASSERT_EQ(labels.size(), n);
  // Each root's children are the older subtree (lower number) and the newest leaf (higher number).
  // The higher number is written first, so labels come out from the last leaf down to Leaf1.
  EXPECT_EQ(labels[0], "Leaf21845xxxxxxxxxxx");
  EXPECT_EQ(labels[n - 1], "Leaf1xxxxxxxxxxxxxxx");
  size_t clusters = 0, last_size = 0;
  ForEachTreeCluster(*text, [&](std::string_view list) {
    ++clusters;
    last_size = list.size();
  });
  // One cluster for each internal node: n-1.
  EXPECT_EQ(clusters, n - 1);
  // The root's cluster is the last one reported. It lists all n labels of 20 characters with n-1
  // commas, 20n + n-1 = 21n-1, with no blanks or lengths.
  EXPECT_EQ(last_size, n * 21 - 1);  // every label and a comma between them
}

TEST(TreeLines, AppendTreeLineWritesTextNulCrLf) {
  ScratchDir dir;
  // The last argument chooses rewrite (true) or append (false).
  AppendTreeLine("(P:0.250000000, Q:0.250000000)StdDice;", "t.ph", false);
  AppendTreeLine("(A,B)x;", "t.ph", false);
  EXPECT_EQ(ReadFile("t.ph"), "(P:0.250000000, Q:0.250000000)StdDice;\0\r\n(A,B)x;\0\r\n"s);
  AppendTreeLine("(C,D)y;", "t.ph", true);
  // The rewrite replaced both earlier lines.
  EXPECT_EQ(ReadFile("t.ph"), "(C,D)y;\0\r\n"s);
  // A text carrying its own NUL ends there.
  AppendTreeLine("(E,F)z;\0junk"s, "t.ph", true);
  // Only the part before the embedded NUL is written, followed by the writer's own NUL, CR and LF.
  EXPECT_EQ(ReadFile("t.ph"), "(E,F)z;\0\r\n"s);
}

TEST(TreeLines, WriteLineToFileWritesNoNul) {
  ScratchDir dir;
  // true rewrites and false appends. This writer ends each line with CR LF only.
  WriteLineToFile("((A,B),C);", "c.ph", true);
  WriteLineToFile("((A,C),B);", "c.ph", false);
  EXPECT_EQ(ReadFile("c.ph"), "((A,B),C);\r\n((A,C),B);\r\n");
}

TEST(TreeLines, UnwritableFileThrowsIoError) {
  ScratchDir dir;
  // The folder does not exist, so opening fails and IoError is thrown rather than an error being
  // reported.
  EXPECT_THROW(AppendTreeLine("(A,B);", "no/such/folder/t.ph", false), IoError);
}

TEST(ReadTreeFile, FollowsTheLineRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> trees;
  };
  // The cases show the rules. A NUL at either end of a line is dropped. Blank lines and lines of
  // one blank are skipped. A line reading "*", even with blanks around it, ends the list. Only one
  // blank is trimmed from each side. A last line without a line end still counts, and an empty
  // file gives no trees.
  const std::vector<Case> cases = {
      {"tree lines as written", "(A,B)x;\0\r\n(C,D)y;\0\r\n"s, {"(A,B)x;", "(C,D)y;"}},
      {"blank line between", "(A,B);\r\n\r\n(C,D);\r\n", {"(A,B);", "(C,D);"}},
      {"line of one blank", "(A,B);\n \n(C,D);\n", {"(A,B);", "(C,D);"}},
      {"star ends the list", "(A,B);\r\n*\r\n(C,D);\r\n", {"(A,B);"}},
      {"star with blanks", "(A,B);\n *\n(C,D);\n", {"(A,B);"}},
      {"only one blank each side", "  (A,B);  \n", {" (A,B); "}},
      {"leading NUL", "\0(A,B);\n"s, {"(A,B);"}},
      {"no final line end", "(A,B);\n(C,D);", {"(A,B);", "(C,D);"}},
      {"empty file", "", {}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("in.ph", c.bytes);
    EXPECT_EQ(ReadTreeFile("in.ph"), c.trees);
  }
  // A missing input file throws instead of giving an empty list.
  EXPECT_THROW(ReadTreeFile("missing.ph"), IoError);
}

TEST(LeafLabels, PlainAndAnnotatedForms) {
  // Plain texts lose their ":length" parts and the name after the last ')'. A trailing NUL is
  // ignored.
  EXPECT_EQ(LeafLabels("(C:0.3, (A:0.1, B:0.1):0.2)StdJaccard;", TreeForm::Plain),
            (std::vector<str20>{"C", "A", "B"}));
  EXPECT_EQ(LeafLabels("(C:0.300000000, (A:0.100000000, B:0.100000000):0.200000000)Std;\0"s,
                       TreeForm::Plain),
            (std::vector<str20>{"C", "A", "B"}));
  // Annotated texts lose each "<…>" part, wherever it stands.
  EXPECT_EQ(LeafLabels("((A,B)<70>,(C,D)<100>)<50>;", TreeForm::Annotated),
            (std::vector<str20>{"A", "B", "C", "D"}));
  // Labels are cut to 20 characters by str20.
  EXPECT_EQ(LeafLabels("(Abcdefghijklmnopqrstuvwxyz:1,B:1)N;", TreeForm::Plain),
            (std::vector<str20>{"Abcdefghijklmnopqrst", "B"}));
  EXPECT_TRUE(LeafLabels("", TreeForm::Plain).empty());
}

TEST(TreeClusters, InnermostAndLeftmostFirst) {
  // A cluster is listed when its ')' is read, so inner clusters come before outer ones, and
  // siblings from left to right. Each cluster is its leaf labels joined by bare commas.
  EXPECT_EQ(TreeClusters("((A,B),(C,D));"), (std::vector<std::string>{"A,B", "C,D", "A,B,C,D"}));
  EXPECT_EQ(TreeClusters("(C:0.300000000, (A:0.100000000, B:0.100000000):0.200000000)StdJaccard;"),
            (std::vector<std::string>{"A,B", "C,A,B"}));
  EXPECT_EQ(TreeClusters("(((A,B),C),(D,E))Name;\0"s),
            (std::vector<std::string>{"A,B", "A,B,C", "D,E", "A,B,C,D,E"}));
}

// The rules as written: repeated searches and deletions on the whole text. The library does
// each in one pass; on any text both must give the same labels and clusters.
std::string LiteralStrip(std::string s) {
  // Removes every blank and every NUL, not just those at the ends.
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\0') out += c;
  return out;
}

std::string LiteralLengths(std::string s) {
  // Deletes from the first ':' up to, but not including, the next ')', ',' or ';'. It stops
  // outright when no delimiter follows, or when one follows at once: erasing zero characters would
  // find the same ':' forever.
  for (;;) {
    const size_t p = s.find(':');
    if (p == std::string::npos) break;
    const size_t q = s.find_first_of("),;", p + 1);
    if (q == std::string::npos || q == p + 1) break;
    s.erase(p, q - p);
  }
  return s;
}

std::vector<str20> LiteralLeafLabels(const std::string& tree, TreeForm form) {
  std::string s = LiteralStrip(tree);
  // Drops the tree name: everything between the last ')' before the first ';' and that ';'.
  const size_t semi = s.find(';');
  if (semi != std::string::npos) {
    const size_t close = s.substr(0, semi).rfind(')');
    if (close != std::string::npos) s.erase(close + 1, semi - close - 1);
  }
  if (form == TreeForm::Plain) {
    s = LiteralLengths(s);
  } else {
    // Deletes, one pair at a time, the last '<' before the first '>' through that '>'. It stops at
    // a '>' with no '<' before it, or at an empty "<>".
    for (;;) {
      const size_t q = s.find('>');
      if (q == std::string::npos) break;
      const size_t p = s.substr(0, q).rfind('<');
      if (p == std::string::npos || q == p + 1) break;
      s.erase(p, q - p + 1);
    }
  }
  std::vector<str20> labels;
  std::string word;
  // The added ';' closes the last word. Empty words between adjacent delimiters are skipped.
  for (char c : s + ";") {
    if (c == ',' || c == ';' || c == '(' || c == ')') {
      if (!word.empty()) labels.push_back(Str20(word));
      word.clear();
    } else {
      word += c;
    }
  }
  return labels;
}

std::vector<std::string> LiteralTreeClusters(const std::string& tree) {
  std::string s = LiteralLengths(LiteralStrip(tree));
  // Only one ';' is removed at each end, and the name is not removed. It only matters if it holds
  // parentheses.
  if (!s.empty() && s.back() == ';') s.pop_back();
  if (!s.empty() && s.front() == ';') s.erase(0, 1);
  std::vector<std::string> clusters;
  for (;;) {
    const size_t q = s.find(')');
    if (q == std::string::npos) break;
    // The nearest '(' before the first ')' encloses an innermost group. A ')' with no '(' before
    // it, or an empty "()", ends the search.
    const size_t p = s.substr(0, q).rfind('(');
    if (p == std::string::npos || q == p + 1) break;
    const std::string list = s.substr(p + 1, q - p - 1);
    clusters.push_back(list);
    // The group is replaced by its bare list, so the enclosing cluster later includes these
    // labels. For "((A,B),(C,D))": "A,B" gives "(A,B,(C,D))", then "C,D" gives "(A,B,C,D)", then
    // "A,B,C,D".
    s.replace(p, q - p + 1, list);
  }
  return clusters;
}

TEST(TreeTexts, OnePassReadersMatchTheRulesOnRandomTexts) {
  // Parentheses appear more often than other characters so that nesting is common. The trailing s
  // keeps the final NUL as a character of the alphabet.
  const std::string alphabet = "(((()))),,,::;;<<>> AB1.\0"s;
  for (uint64_t seed = 1; seed <= 20000; ++seed) {
    // Each seed gets its own generator, so a failing seed shown by SCOPED_TRACE can be rerun
    // alone.
    std::mt19937_64 rng(seed);
    // Lengths run from 0 to 39, so the empty text is among the cases.
    std::string text(rng() % 40, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_EQ(LeafLabels(text, TreeForm::Plain), LiteralLeafLabels(text, TreeForm::Plain));
    ASSERT_EQ(LeafLabels(text, TreeForm::Annotated), LiteralLeafLabels(text, TreeForm::Annotated));
    ASSERT_EQ(TreeClusters(text), LiteralTreeClusters(text));
  }
}

}  // namespace
}  // namespace velk
