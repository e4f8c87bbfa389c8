// Tree lines of every kind VELK writes, read for drawing, and their layout.
#include "trees/tree_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk {
namespace {

// One expected reading of a tree line: its text, the name after the last bracket, the leaf labels,
// the inner labels and whether branch lengths were given. An inner node with no label counts as ""
// in `inner`, as in the first case.
struct ShapeCase {
  std::string text;
  const char* name;
  std::vector<std::string> leaves;  // in drawing order
  std::vector<std::string> inner;   // inner labels in pre-order, root excluded
  bool lengths;
};

TEST(TreeShape, ReadsEveryKindOfTreeLine) {
  // The second text is built with an explicit length of 25 so that it keeps a NUL after the
  // semicolon, which the reader must accept.
  const std::vector<ShapeCase> cases = {
      {"(C:0.300000000, (A:0.100000000, B:0.100000000):0.200000000)StdJaccard;",
       "StdJaccard",
       {"C", "A", "B"},
       {""},
       true},
      {std::string("(P:0.25, Q:0.25)StdDice;\0", 25), "StdDice", {"P", "Q"}, {}, true},
      {"((A,B)<100>,(C,D,E)<67>);", "", {"A", "B", "C", "D", "E"}, {"100", "67"}, false},
      {"((A,B)80,C);", "", {"A", "B", "C"}, {"80"}, false},
      {"((A,B)Rx~1.00,C);", "", {"A", "B", "C"}, {"Rx~1.00"}, false},
      {"((A,B)<100>,C)<TreeID~40>;", "TreeID~40", {"A", "B", "C"}, {"100"}, false},
      {"(A:-0.041666667,B:0.5)X;", "X", {"A", "B"}, {}, true},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto t = ParseTreeShape(c.text, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->name, c.name);
    EXPECT_EQ(t->has_lengths, c.lengths);
    std::vector<std::string> leaves, inner;
    // Index 0 is the root, so inner labels are collected only from k = 1 on; any node without
    // children counts as a leaf.
    for (size_t k = 0; k < t->nodes.size(); ++k) {
      const ShapeNode& n = t->nodes[k];
      if (n.children.empty())
        leaves.push_back(n.label);
      else if (k > 0)
        inner.push_back(n.label);
      // Pre-order storage puts each parent at a lower index than its children, which is what lets
      // the layout walk the table front to back.
      if (k > 0) {
        ASSERT_GE(n.parent, 0);
        ASSERT_LT(static_cast<size_t>(n.parent), k) << "parents come before children";
      }
    }
    EXPECT_EQ(leaves, c.leaves);
    EXPECT_EQ(inner, c.inner);
  }
}

TEST(TreeShape, RefusesMalformedTexts) {
  // In turn: an unclosed bracket, an empty leaf, text after the semicolon, a length that is not a
  // number, and an empty text. Each must fail and leave a message.
  for (const char* text : {"((A,B),C;", "(A,,B);", "(A,B)X;junk(", "(A:x,B);", ""}) {
    std::string error;
    EXPECT_FALSE(ParseTreeShape(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(TreeShape, LayoutPutsInnerNodesMidwayAndDepthsFromLengths) {
  std::string error;
  const auto t = ParseTreeShape("(C:0.3, (A:0.1, B:0.1, D:0.05):0.2)T;", error);
  ASSERT_TRUE(t);
  // Leaves take rows 0, 1, 2, 3 in drawing order. Inner y is the mean of the first and last
  // child's rows, so node 2 gets (1 + 3) / 2 = 2 and the root (0 + 2) / 2 = 1. x adds lengths down
  // the path: A is 0.2 + 0.1 = 0.3 and D is 0.2 + 0.05 = 0.25.
  const ShapeLayout l = LayOutShape(*t);
  // Pre-order: 0 root, 1 C, 2 inner, 3 A, 4 B, 5 D.
  EXPECT_DOUBLE_EQ(l.y[1], 0);
  EXPECT_DOUBLE_EQ(l.y[3], 1);
  EXPECT_DOUBLE_EQ(l.y[5], 3);
  EXPECT_DOUBLE_EQ(l.y[2], 2);  // midway between its first and last child
  EXPECT_DOUBLE_EQ(l.y[0], 1);
  EXPECT_DOUBLE_EQ(l.x[1], 0.3);
  EXPECT_DOUBLE_EQ(l.x[4], 0.3);
  EXPECT_DOUBLE_EQ(l.x[5], 0.25);
  EXPECT_DOUBLE_EQ(l.depth, 0.3);
  EXPECT_FALSE(l.cladogram);
}

TEST(TreeShape, CladogramLinesUpTheLeaves) {
  std::string error;
  const auto t = ParseTreeShape("(((A,B)<90>,C)<70>,D);", error);
  ASSERT_TRUE(t);
  const ShapeLayout l = LayOutShape(*t);
  // Without lengths the layout is a cladogram: every leaf ends at the full depth, and each child
  // lies strictly right of its parent.
  EXPECT_TRUE(l.cladogram);
  for (size_t k = 0; k < t->nodes.size(); ++k)
    if (t->nodes[k].children.empty()) {
      EXPECT_DOUBLE_EQ(l.x[k], l.depth) << t->nodes[k].label;
    }
  for (size_t k = 1; k < t->nodes.size(); ++k)
    EXPECT_GT(l.x[k], l.x[t->nodes[k].parent]) << "node " << k;
}

TEST(TreeShape, DeepCaterpillarReadsWithoutRecursion) {
  // 20000 nested groups: a reader that recursed per level would exhaust the stack.
  const int depth = 20000;
  std::string text;
  // Builds "(L0:1,(L1:1,...X:1):1...):1;" with 20001 leaves. The root's own length is not counted:
  // X lies 19999 group edges plus its own 1 below the root, which gives the depth of 20000.
  for (int k = 0; k < depth; ++k) text += "(L" + std::to_string(k) + ":1,";
  text += "X:1";
  for (int k = 0; k < depth; ++k) text += "):1";
  text += ";";
  std::string error;
  const auto t = ParseTreeShape(text, error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->LeafCount(), static_cast<size_t>(depth + 1));
  EXPECT_DOUBLE_EQ(LayOutShape(*t).depth, depth);
}

}  // namespace
}  // namespace velk
