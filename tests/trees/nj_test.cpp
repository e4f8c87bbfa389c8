/*
 * Tests neighbour joining through TDistCluster on small matrices and random additive trees. RunNJ
 * fills the clusterer's labels, size and a pointer to the matrix values, then calls Run. Each
 * result is checked for the node-table shape the rest of the program expects, then through
 * NewickText or by comparing leaf-to-leaf path lengths with the input distances.
 */
#include "trees/nj.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tree_test_support.h"
#include "trees/newick.h"
#include "trees/upgma.h"

namespace velk {
namespace {

using testing::RecordingReporter;
using testing::Triangle;

bool RunNJ(const SimilarityMatrix& d, const AStr20& labels, TDistCluster& nj,
           RecordingReporter& rep) {
  nj.labels = labels;
  nj.n = d.n;
  // input keeps the address of d.v, so d must outlive Run.
  nj.input = &d.v;
  return nj.Run(rep);
}

// The table has the shape of an UPGMA table: numbers are positions, every node but the last has
// a real parent after itself, the root is last with parent 0, and child counts are right.
void ExpectWellFormed(const NodeTable& t) {
  ASSERT_FALSE(t.Empty());
  const unsigned r = static_cast<unsigned>(t.Count());
  // Indexed by node number, so the size is r+1 for 1..r.
  std::vector<unsigned> kids(r + 1, 0);
  for (unsigned k = 1; k <= r; ++k) {
    EXPECT_EQ(t[k].number, k);
    if (k == r) {
      EXPECT_EQ(t[k].parent, 0);
      EXPECT_EQ(t[k].label, kRootLabel);
    } else {
      EXPECT_GT(t[k].parent, k);
      EXPECT_LE(t[k].parent, r);
      EXPECT_NE(t[k].parent, kPendingParent);
      // Counts only in-range parents. A bad parent already fails the expectations above and must
      // not index past kids.
      if (t[k].parent <= r) ++kids[t[k].parent];
    }
  }
  for (unsigned k = 1; k <= r; ++k) EXPECT_EQ(t[k].children, kids[k]) << "node " << k;
}

TEST(NeighbourJoining, FourLeavesJoinTheFirstTiedPairFirst) {
  // Lower triangle with diagonal: A-B 0.1, C-D 0.1, every other pair 0.5. The pairs A-B and C-D
  // tie for the first join.
  const SimilarityMatrix d = Triangle({{0}, {0.1L, 0}, {0.5L, 0.5L, 0}, {0.5L, 0.5L, 0.1L, 0}});
  TDistCluster nj;
  RecordingReporter rep;
  ASSERT_TRUE(RunNJ(d, {"A", "B", "C", "D"}, nj, rep));
  ExpectWellFormed(nj.nodes);
  ASSERT_EQ(nj.nodes.Count(), 7u);
  // First join: clusters 1 and 2, each 0.05 below the new node 3.
  EXPECT_EQ(nj.nodes[1].label, "A");
  EXPECT_EQ(nj.nodes[2].label, "B");
  for (unsigned k : {1u, 2u}) {
    // Both distances are symmetric, so 0.1 splits into 0.05 on each side. The two joined clusters
    // are 0.5-0.05-0.05 = 0.4 apart, which gives 0.2 on each final branch.
    EXPECT_NEAR(static_cast<double>(nj.nodes[k].length), 0.05, 1e-15);
    EXPECT_EQ(nj.nodes[k].parent, 3);
  }
  // 4 leaves and 3 internal nodes, including the root.
  EXPECT_EQ(nj.node_count, 7);
  const auto text = NewickText(nj.nodes, "NJ", rep);
  // NewickText writes higher node numbers first, so the later join (C, D) comes before (A, B).
  EXPECT_EQ(text,
            "((D:0.050000000, C:0.050000000):0.200000000, "
            "(B:0.050000000, A:0.050000000):0.200000000)NJ;");
  EXPECT_TRUE(rep.errors.empty());
}

// Path length between two leaves of a table.
long double PathLength(const NodeTable& t, unsigned a, unsigned b) {
  std::map<unsigned, long double> up;  // ancestor of a -> length from a
  long double s = 0;
  // Records, for a and each of its ancestors up to the root, the length from a. The root's own
  // length is never added.
  for (unsigned k = a;; k = t[k].parent) {
    up[k] = s;
    if (t[k].parent == 0) break;
    s += t[k].length;
  }
  s = 0;
  // Climbs from b until it meets a recorded ancestor, their lowest common one, and adds the two
  // partial sums.
  for (unsigned k = b;; k = t[k].parent) {
    if (up.count(k)) return s + up[k];
    s += t[k].length;
  }
}

TEST(NeighbourJoining, RecoversAnAdditiveTree) {
  // Distances measured along a tree with unequal branch lengths: NJ rebuilds them exactly.
  std::mt19937_64 rng(11);
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Between 3 and 14 leaves.
    const uint16_t n = static_cast<uint16_t>(3 + rng() % 12);
    // A random tree: join random pairs of clusters with random branch lengths.
    NodeTable tree;
    std::vector<unsigned> open;
    // Leaves take numbers 1..n, so leaf i of the tree is row i of the matrix.
    for (unsigned i = 1; i <= n; ++i) open.push_back(tree.Add("L" + std::to_string(i), 0, 0, 0));
    std::uniform_real_distribution<double> len(0.05, 1.0);
    while (open.size() > 1) {
      const size_t x = rng() % open.size();
      const unsigned a = open[x];
      open.erase(open.begin() + static_cast<long>(x));
      const size_t y = rng() % open.size();
      const unsigned b = open[y];
      open.erase(open.begin() + static_cast<long>(y));
      // p is the number the next Add will give, so both children point at the node created just
      // below.
      const auto p = static_cast<uint16_t>(tree.Count() + 1);
      tree[a].parent = tree[b].parent = p;
      tree[a].length = len(rng);
      tree[b].length = len(rng);
      // The new node re-enters the pool with parent 0. The last node left is the root.
      open.push_back(tree.Add("internal", 0, 0, 2));
    }
    SimilarityMatrix d(n);
    for (unsigned i = 1; i <= n; ++i)
      for (unsigned j = 1; j <= i; ++j) d.At(i, j) = i == j ? 0 : PathLength(tree, i, j);

    AStr20 labels;
    for (unsigned i = 1; i <= n; ++i) labels.push_back("L" + std::to_string(i));
    TDistCluster nj;
    RecordingReporter rep;
    ASSERT_TRUE(RunNJ(d, labels, nj, rep));
    ExpectWellFormed(nj.nodes);
    std::map<std::string, unsigned> leaf;
    // NJ numbers its nodes its own way, so leaves are found by having no children and matched by
    // label.
    for (unsigned k = 1; k <= nj.nodes.Count(); ++k)
      if (nj.nodes[k].children == 0) leaf[nj.nodes[k].label] = k;
    ASSERT_EQ(leaf.size(), n);
    for (unsigned i = 1; i <= n; ++i) {
      for (unsigned j = 1; j < i; ++j) {
        const long double got = PathLength(nj.nodes, leaf[labels[i - 1]], leaf[labels[j - 1]]);
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(d.At(i, j)), 1e-12)
            << i << "," << j;
      }
    }
  }
}

TEST(NeighbourJoining, TwoLeavesShareTheDistance) {
  TDistCluster nj;
  RecordingReporter rep;
  ASSERT_TRUE(RunNJ(Triangle({{0}, {0.6L, 0}}), {"P", "Q"}, nj, rep));
  ExpectWellFormed(nj.nodes);
  // 0.6 splits evenly into 0.3 on each branch.
  EXPECT_EQ(NewickText(nj.nodes, "T", rep), "(Q:0.300000000, P:0.300000000)T;");
}

TEST(NeighbourJoining, ReportsWhatCannotBeJoined) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  TDistCluster nj;
  RecordingReporter rep;
  // With a NaN distance no pair can be chosen. Exactly one error, kNoNJPairError, is reported.
  EXPECT_FALSE(RunNJ(Triangle({{0}, {nan, 0}, {0.3L, 0.4L, 0}}), {"A", "B", "C"}, nj, rep));
  EXPECT_EQ(rep.errors, std::vector<std::string>{kNoNJPairError});

  RecordingReporter one;
  // The same clusterer is reused. A single leaf is refused with kTooFewForTree.
  EXPECT_FALSE(RunNJ(Triangle({{0}}), {"A"}, nj, one));
  EXPECT_EQ(one.errors, std::vector<std::string>{kTooFewForTree});
}

}  // namespace
}  // namespace velk
