#include "trees/upgma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "stats/pair_counts.h"
#include "stats/similarity.h"
#include "tree_test_support.h"
#include "trees/newick.h"
#include "trees/upgma_pass.h"
#include "upgma_reference.h"
#include "util/threads.h"

namespace velk {
namespace {

using testing::RecordingReporter;
using testing::SameTables;
using testing::Triangle;

constexpr long double kTol = 1e-15L;

struct Expected {
  std::string label;
  long double length;
  uint16_t parent;
  uint16_t children;
};

void ExpectNodes(const NodeTable& nodes, const std::vector<Expected>& want) {
  ASSERT_EQ(nodes.Count(), want.size());
  for (unsigned k = 1; k <= nodes.Count(); ++k) {
    SCOPED_TRACE("node " + std::to_string(k));
    EXPECT_EQ(nodes[k].number, k);
    EXPECT_EQ(nodes[k].label, want[k - 1].label);
    EXPECT_NEAR(static_cast<double>(nodes[k].length), static_cast<double>(want[k - 1].length),
                static_cast<double>(kTol));
    EXPECT_EQ(nodes[k].parent, want[k - 1].parent);
    EXPECT_EQ(nodes[k].children, want[k - 1].children);
  }
}

// Runs both the fast clustering and the reference and checks they agree on everything.
NodeTable ClusterBoth(const SimilarityMatrix& d, const LabelList& labels,
                      std::vector<std::string>* errors = nullptr) {
  RecordingReporter fast_rep, plain_rep;
  NodeTable fast, plain;
  const SimilarityMatrix before = d;
  const bool fast_ok = UPGMA(d, fast, d.n, labels, fast_rep);
  const bool plain_ok = reference::PlainUPGMA(d, plain, d.n, labels, plain_rep);
  EXPECT_EQ(fast_ok, plain_ok);
  EXPECT_EQ(fast_rep.errors, plain_rep.errors);
  EXPECT_TRUE(SameTables(fast, plain));
  for (size_t k = 0; k < d.v.size(); ++k)
    EXPECT_TRUE(testing::SameValue(d.v[k], before.v[k])) << "input changed at " << k;
  if (fast_ok && plain_ok) {
    const auto a = NewickText(fast, "T", fast_rep), b = NewickText(plain, "T", plain_rep);
    EXPECT_EQ(a, b);
  }
  // The same matrix given as similarities s = 1 - d: the clustering of s makes 1 - s as it goes,
  // which the reference is given made beforehand.
  SimilarityMatrix s = d, back = d;
  for (size_t k = 0; k < d.v.size(); ++k) {
    s.v[k] = 1 - d.v[k];
    back.v[k] = 1 - s.v[k];
  }
  RecordingReporter sim_rep, back_rep;
  NodeTable of_s, of_back;
  EXPECT_EQ(UPGMAOfSimilarities(s, of_s, d.n, labels, sim_rep),
            reference::PlainUPGMA(back, of_back, d.n, labels, back_rep));
  EXPECT_EQ(sim_rep.errors, back_rep.errors);
  EXPECT_TRUE(SameTables(of_s, of_back)) << "given as similarities";
  if (errors) *errors = fast_rep.errors;
  return fast;
}

TEST(UPGMA, ThreeLeavesGiveTheDocumentedTable) {
  const SimilarityMatrix d = Triangle({{0}, {0.2L, 0}, {0.6L, 0.6L, 0}});
  const NodeTable t = ClusterBoth(d, {"A", "B", "C"});
  ExpectNodes(t, {{"B", 0.1L, 3, 0},
                  {"A", 0.1L, 3, 0},
                  {"Internal", 0.2L, 5, 2},
                  {"C", 0.3L, 5, 0},
                  {"last node", 0, 0, 2}});
  EXPECT_NEAR(static_cast<double>(NodeHeight(t, 3)), 0.1, 1e-15);
  EXPECT_NEAR(static_cast<double>(NodeHeight(t, 5)), 0.3, 1e-15);
  EXPECT_EQ(NodeHeight(t, 4), 0);
  RecordingReporter rep;
  EXPECT_EQ(NewickText(t, "StdJaccard", rep),
            "(C:0.300000000, (A:0.100000000, B:0.100000000):0.200000000)StdJaccard;");
}

TEST(UPGMA, ThreeWayTieJoinsInOneStepInMergeSetOrder) {
  const SimilarityMatrix d = Triangle({{0}, {0.2L, 0}, {0.8L, 0.2L, 0}});
  const NodeTable t = ClusterBoth(d, {"I1", "I2", "I3"});
  // Merge set 2, 1, 3: pair (2,1) first, then 3 linked through 2.
  ExpectNodes(t,
              {{"I2", 0.2L, 4, 0}, {"I1", 0.2L, 4, 0}, {"I3", 0.2L, 4, 0}, {"last node", 0, 0, 3}});
}

TEST(UPGMA, DisjointTiedPairsJoinInStorageOrder) {
  // d(1,4) = d(2,3) = 0.1: pair (3,2) lies in row 3, before (4,1) in row 4.
  const SimilarityMatrix d = Triangle({{0}, {0.5L, 0}, {0.5L, 0.1L, 0}, {0.1L, 0.5L, 0.5L, 0}});
  const NodeTable t = ClusterBoth(d, {"A", "B", "C", "D"});
  ExpectNodes(t, {{"C", 0.05L, 3, 0},
                  {"B", 0.05L, 3, 0},
                  {"Internal", 0.2L, 7, 2},
                  {"D", 0.05L, 6, 0},
                  {"A", 0.05L, 6, 0},
                  {"Internal", 0.2L, 7, 2},
                  {"last node", 0, 0, 2}});
  // The second join's new cluster (identifier n + 6) is last in matrix order, so it leads the
  // final merge set: node 6 is listed first.
  RecordingReporter rep;
  EXPECT_EQ(NewickText(t, "T", rep),
            "((A:0.050000000, D:0.050000000):0.200000000, "
            "(B:0.050000000, C:0.050000000):0.200000000)T;");
}

TEST(UPGMA, MergedClusterDistanceIsThePlainMeanOverItsClusters) {
  // 1, 2, 3 join first (all at 0.1) into X; X joins 4 at 0.3; then the distance to 5 is
  // (d(X,5) + d(4,5)) / 2 = (0.9 + 0.5) / 2 = 0.7, not the size-weighted (3 * 0.9 + 0.5) / 4.
  const SimilarityMatrix d = Triangle(
      {{0}, {0.1L, 0}, {0.1L, 0.1L, 0}, {0.3L, 0.3L, 0.3L, 0}, {0.8L, 0.9L, 1.0L, 0.5L, 0}});
  const NodeTable t = ClusterBoth(d, {"A", "B", "C", "D", "E"});
  ASSERT_EQ(t.Count(), 8u);
  EXPECT_EQ(t[7].label, "E");
  EXPECT_NEAR(static_cast<double>(t[7].length), 0.35, 1e-15);
  EXPECT_NEAR(static_cast<double>(NodeHeight(t, 8)), 0.35, 1e-15);
  // X (node 4, height 0.05) joined D at height 0.15.
  EXPECT_NEAR(static_cast<double>(t[4].length), 0.1, 1e-15);
}

TEST(UPGMA, ChainOfTiesCanGiveANegativeLength) {
  const SimilarityMatrix d = Triangle({{0}, {0.2L, 0}, {1.0L, 0.2L, 0}, {0.3L, 0.3L, 0.3L, 0}});
  const NodeTable t = ClusterBoth(d, {"A", "B", "C", "D"});
  ASSERT_EQ(t.Count(), 6u);
  EXPECT_EQ(t[4].label, "Internal");
  EXPECT_LT(t[4].length, 0);
  EXPECT_NEAR(static_cast<double>(t[4].length), 0.15 - 1.4 / 6, 1e-15);
  RecordingReporter rep;
  EXPECT_EQ(NewickText(t, "T", rep),
            "(D:0.150000000, (C:0.233333333, A:0.233333333, B:0.233333333):-0.083333333)T;");
}

TEST(UPGMA, ANewRowTiedAtItsMinimumPointsToTheFirstClusterInMatrixOrder) {
  // (2,1) joins into X, which keeps slot 2; (6,5) joins into Y in slot 6. Y's row then ties at
  // 1/8 with X (a lower slot, but last in matrix order) and with leaves 3 and 4, so the merge set
  // is Y, 3, 4, X. The height sums the member pairs in that order; with d(3,4) one long double
  // step above 1/4 the sum rounds differently when X is wrongly taken second.
  const long double m = 0.125L, d34 = 0.25L + std::ldexp(1.0L, -65), d3x = 0.7L, d4x = 0.9L;
  const SimilarityMatrix d = Triangle({{0},
                                       {0.01L, 0},
                                       {d3x, d3x, 0},
                                       {d4x, d4x, d34, 0},
                                       {m, m, m, m, 0},
                                       {m, m, m, m, 0.02L, 0}});
  const NodeTable t = ClusterBoth(d, {"L1", "L2", "L3", "L4", "L5", "L6"});
  ASSERT_EQ(t.Count(), 9u);
  const long double in_order = ((3 * m + d34) + d3x) + d4x, x_second = ((3 * m + d3x) + d4x) + d34;
  ASSERT_NE(in_order, x_second);
  EXPECT_EQ(t[7].length, in_order / 12);
  EXPECT_EQ(t[7].label, "L3");
  EXPECT_EQ(t[8].label, "L4");
}

TEST(UPGMA, DiagonalEntriesNeverTakePart) {
  const SimilarityMatrix zero = Triangle({{0}, {0.4L, 0}, {0.6L, 0.2L, 0}, {0.9L, 0.7L, 0.5L, 0}});
  SimilarityMatrix odd = zero;
  const long double diagonals[] = {0.01L, -3.0L, 0.0L,
                                   std::numeric_limits<long double>::quiet_NaN()};
  for (unsigned i = 1; i <= 4; ++i) odd.At(i, i) = diagonals[i - 1];
  const LabelList labels = {"A", "B", "C", "D"};
  EXPECT_TRUE(SameTables(ClusterBoth(zero, labels), ClusterBoth(odd, labels)));
}

TEST(UPGMA, TwoIndividualsMakeOneRootWithHalfTheDistance) {
  const NodeTable t = ClusterBoth(Triangle({{0}, {0.5L, 0}}), {"P", "Q"});
  ExpectNodes(t, {{"Q", 0.25L, 3, 0}, {"P", 0.25L, 3, 0}, {"last node", 0, 0, 2}});
}

TEST(UPGMA, MissingLabelsBecomeOTUAndIndex) {
  const NodeTable t = ClusterBoth(Triangle({{0}, {0.5L, 0}, {0.7L, 0.7L, 0}}), {});
  EXPECT_EQ(t[1].label, "OTU2");
  EXPECT_EQ(t[2].label, "OTU1");
  EXPECT_EQ(t[4].label, "OTU3");
}

TEST(UPGMA, ReportsWhenNoDistanceIsBelow1000) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Case {
    const char* name;
    SimilarityMatrix d;
    size_t nodes_before_failure;
  };
  const std::vector<Case> cases = {
      {"all 1000", Triangle({{0}, {1000, 0}, {1000, 1000, 0}}), 0},
      {"all NaN", Triangle({{0}, {nan, 0}, {nan, nan, 0}}), 0},
      {"NaN after one join", Triangle({{0}, {0.5L, 0}, {nan, 0.7L, 0}}), 3},
      {"infinite after one join",
       Triangle({{0}, {0.5L, 0}, {std::numeric_limits<long double>::infinity(), 2000, 0}}), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> errors;
    EXPECT_EQ(ClusterBoth(c.d, {"A", "B", "C"}, &errors).Count(), c.nodes_before_failure);
    EXPECT_EQ(errors, (std::vector<std::string>{kShortestDistError, kNothingFoundError}));
  }
}

TEST(UPGMA, RefusesTooFewIndividuals) {
  RecordingReporter rep;
  NodeTable t;
  EXPECT_FALSE(UPGMA(Triangle({{0}}), t, 1, {}, rep));
  EXPECT_EQ(rep.errors, std::vector<std::string>{kTooFewForTree});
  EXPECT_TRUE(t.Empty());
}

TEST(UPGMA, RefusesMoreIndividualsThanNodeNumbersHold) {
  RecordingReporter rep;
  NodeTable t;
  EXPECT_FALSE(UPGMA(SimilarityMatrix(), t, kMaxTreeIndividuals + 1, {}, rep));
  EXPECT_EQ(rep.errors, std::vector<std::string>{TooManyForTreeMessage()});
  EXPECT_EQ(TooManyForTreeMessage(), "Too many individuals for a tree (at most 21845).");
}

// What a random matrix mixes in besides distances in [0, 1].
enum class Special {
  kNone,
  kAll,      // NaN, values from 1000 up, negative values, +Inf and odd diagonals
  kOrdered,  // only what distances can be besides: +0, values from 1000 up, +Inf, denormals
};

// Random matrices. grid > 0 puts every distance on multiples of 1/grid, where ties and chains
// of ties abound.
SimilarityMatrix RandomMatrix(std::mt19937_64& rng, uint16_t n, int grid, Special special) {
  SimilarityMatrix d(n);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::uniform_int_distribution<int> step(0, grid > 0 ? grid : 1);
  std::uniform_int_distribution<int> pick(0, 99);
  for (uint16_t i = 1; i <= n; ++i) {
    for (uint16_t j = 1; j <= i; ++j) {
      long double v = grid > 0 ? static_cast<long double>(step(rng)) / grid
                               : static_cast<long double>(uniform(rng));
      if (i == j) v = 0;
      if (special == Special::kOrdered) {
        const int p = pick(rng);
        if (p < 3)
          v = 1000 + p;
        else if (p < 5)
          v = std::numeric_limits<long double>::infinity();
        else if (p < 7)
          v = std::numeric_limits<long double>::denorm_min() * (1 + p % 2);
        else if (p < 9)
          v = std::ldexp(v, -16000);  // tiny, far below any double
      } else if (special == Special::kAll) {
        const int p = pick(rng);
        if (p < 3)
          v = std::numeric_limits<long double>::quiet_NaN();
        else if (p < 5)
          v = 1000 + p;
        else if (p < 7)
          v = -v;
        else if (p < 8)
          v = std::numeric_limits<long double>::infinity();
        else if (i == j && p < 50)
          v = static_cast<long double>(uniform(rng)) - 0.5L;
      }
      d.At(i, j) = v;
    }
  }
  return d;
}

LabelList Labels(uint16_t n) {
  LabelList labels;
  for (uint16_t i = 1; i <= n; ++i) labels.push_back("L" + std::to_string(i));
  return labels;
}

struct RandomCase {
  const char* name;
  int grid;
  Special special;
  int runs;
  uint16_t max_n;
};

void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.name; }

class FastMatchesPlain : public ::testing::TestWithParam<RandomCase> {};

// A clustering setting changed for the guard's lifetime (with `on`; without, nothing changes).
template <class T>
class ScopedSetting {
 public:
  ScopedSetting(bool on, T (*set)(T), T value)
      : set_(on ? set : nullptr), before_(on ? set(value) : T{}) {}
  ~ScopedSetting() {
    if (set_ != nullptr) set_(before_);
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  T (*set_)(T);
  T before_;
};

// Large working triangles are kept in ten bytes an entry; any size can be made to.
struct PackedTriangles : ScopedSetting<size_t> {
  explicit PackedTriangles(bool on = true) : ScopedSetting(on, SetUPGMAPackedBytes, 0) {}
};

// The pair passes on the extended-precision unit alone, as on a processor without AVX2.
struct WithoutVectorPass : ScopedSetting<bool> {
  explicit WithoutVectorPass(bool on = true) : ScopedSetting(on, SetUPGMAVectorPass, false) {}
};

// The pass after each join split between two threads from the second active cluster on, so
// that every join of even a small matrix runs in two parts (with `on`).
class SplitPasses {
 public:
  explicit SplitPasses(bool on = true)
      : on_(on), threads_(DefaultThreads()), before_(on ? SetUPGMASplitFrom(2) : 0) {
    if (on_) SetDefaultThreads(2);
  }
  ~SplitPasses() {
    if (on_) {
      SetUPGMASplitFrom(before_);
      SetDefaultThreads(threads_);
    }
  }
  SplitPasses(const SplitPasses&) = delete;
  SplitPasses& operator=(const SplitPasses&) = delete;

 private:
  bool on_;
  unsigned threads_;
  size_t before_;
};

// The ways a clustering can run: plain, packed, split between threads, without vector lanes,
// and packed and split with and without them.
constexpr int kLayouts = 6;
const char* const kLayoutNames[kLayouts] = {"",
                                            " packed",
                                            " split",
                                            " without vector pass",
                                            " packed and split",
                                            " packed and split without vector pass"};

// The settings of layout `kind` (from 0 to kLayouts - 1) for the guard's lifetime.
struct Layout {
  explicit Layout(int kind)
      : packed(kind == 1 || kind >= 4),
        split(kind == 2 || kind >= 4),
        unit(kind == 3 || kind == 5) {}
  PackedTriangles packed;
  SplitPasses split;
  WithoutVectorPass unit;
};

TEST_P(FastMatchesPlain, OnManyRandomMatrices) {
  const RandomCase c = GetParam();
  for (int layout_kind = 0; layout_kind < kLayouts; ++layout_kind) {
    const Layout layout(layout_kind);
    for (int run = 0; run < c.runs; ++run) {
      const uint64_t seed = 1000003ull * static_cast<uint64_t>(run) + static_cast<uint64_t>(c.grid);
      std::mt19937_64 rng(seed);
      const auto n = static_cast<uint16_t>(2 + rng() % (c.max_n - 1));
      SCOPED_TRACE(std::string(c.name) + kLayoutNames[layout_kind] + " seed " +
                   std::to_string(seed) + " n " + std::to_string(n));
      const SimilarityMatrix d = RandomMatrix(rng, n, c.grid, c.special);
      ClusterBoth(d, Labels(n));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FastMatchesPlain,
    ::testing::Values(RandomCase{"uniform", 0, Special::kNone, 300, 40},
                      RandomCase{"grid of 2", 2, Special::kNone, 300, 40},
                      RandomCase{"grid of 4", 4, Special::kNone, 300, 40},
                      RandomCase{"grid of 10", 10, Special::kNone, 300, 60},
                      RandomCase{"grid of 50", 50, Special::kNone, 200, 80},
                      RandomCase{"special uniform", 0, Special::kAll, 300, 30},
                      RandomCase{"special grid", 4, Special::kAll, 300, 30},
                      RandomCase{"ordered special uniform", 0, Special::kOrdered, 300, 30},
                      RandomCase{"ordered special grid", 4, Special::kOrdered, 300, 30},
                      RandomCase{"large uniform", 0, Special::kNone, 2, 300},
                      RandomCase{"large grid", 8, Special::kNone, 2, 300},
                      RandomCase{"large fine grid", 100, Special::kNone, 2, 300}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

// Distances one long double step apart round to the same double: only the extended values tell
// the smallest pair, which ties and which not. The steps also reach the means of later rows.
void NeighbouringLongDoubles() {
  const long double a = 0.3L, below = std::nextafter(a, 0.0L), above = std::nextafter(a, 1.0L);
  ASSERT_EQ(static_cast<double>(a), static_cast<double>(below));
  ASSERT_EQ(static_cast<double>(a), static_cast<double>(above));
  const std::vector<std::vector<long double>> cases = {
      {0, a, 0, 0.9L, 0.9L, 0, 0.9L, 0.9L, below, 0},  // (4,3) alone is smallest
      {0, a, 0, 0.9L, 0.9L, 0, 0.9L, 0.9L, a, 0},      // (2,1) and (4,3) tie
      {0, above, 0, a, a, 0, 0.9L, 0.9L, 0.9L, 0},     // 3 tied with 1 and 2, a step from a
      {0, a, 0, below, above, 0, a, below, above, 0, 0.95L, 0.95L, 0.95L, 0.95L, 0}};
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("case " + std::to_string(k));
    uint16_t n = 0;
    while (TriangleSize(n) < cases[k].size()) ++n;
    ASSERT_EQ(TriangleSize(n), cases[k].size());
    SimilarityMatrix d(n);
    d.v = cases[k];
    const NodeTable nodes = ClusterBoth(d, Labels(d.n));
    if (k < 2) {
      EXPECT_EQ(nodes[1].label, k == 0 ? "L4" : "L2");
    }
  }
  // Random matrices on a grid of such neighbours: every entry is 0.3 or one step from it.
  for (int run = 0; run < 200; ++run) {
    std::mt19937_64 rng(static_cast<uint64_t>(run));
    const auto n = static_cast<uint16_t>(3 + rng() % 30);
    SCOPED_TRACE("seed " + std::to_string(run));
    SimilarityMatrix d(n);
    const long double steps[] = {below, a, above, std::nextafter(above, 1.0L)};
    for (uint16_t i = 1; i <= n; ++i)
      for (uint16_t j = 1; j < i; ++j) d.At(i, j) = steps[rng() % 4];
    ClusterBoth(d, Labels(n));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(UPGMA, LongDoublesThatShareADoubleStayApart) {
  for (int layout_kind = 0; layout_kind < kLayouts; ++layout_kind) {
    SCOPED_TRACE(std::string("layout") + kLayoutNames[layout_kind]);
    const Layout layout(layout_kind);
    NeighbouringLongDoubles();
    if (HasFailure()) return;
  }
}

// An extended value from its parts (sign and exponent in one word).
long double Extended(uint16_t sign_exponent, uint64_t significand) {
  long double v = 0;
  upgma_pass::WriteParts(&v, significand, sign_exponent);
  return v;
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// The pass's means in vector lanes against the extended-precision unit, bit for bit, on values
// chosen to meet every rounding case: exponents apart by 0 to 70 (the carry, the shifts past 64
// places), low bits that make exact halfway sums (ties to even both ways), significands of all
// ones (rounding up to the next power of two), zeros; and values it must leave to the unit.
TEST(UPGMAVectorPass, MeansAreTheExtendedPrecisionOnes) {
  if (!upgma_pass::Available()) GTEST_SKIP() << "no AVX2 here";
  std::vector<long double> a, b;
  const auto add = [&](long double x, long double y) {
    a.push_back(x);
    b.push_back(y);
  };
  constexpr uint64_t kTop = uint64_t{1} << 63;
  const uint64_t ones = ~uint64_t{0};
  for (int d = 0; d <= 70; ++d) {
    const auto e = static_cast<uint16_t>(0x3fff - d);
    for (const uint64_t low : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{3}, kTop >> 1,
                               (kTop >> 1) + 1, ones >> 1})
      for (const uint64_t large : {kTop, kTop + 1, kTop + 2, ones, ones - 1}) {
        add(Extended(0x3fff, large), Extended(e, kTop | low));
        add(Extended(e, kTop | (low << std::min(d, 62))), Extended(0x3fff, large));
      }
  }
  for (const uint16_t e : {uint16_t{2}, uint16_t{3}, uint16_t{0x3fff}, uint16_t{0x7ffd}}) {
    add(0.0L, Extended(e, kTop));
    add(Extended(e, ones), 0.0L);
    add(Extended(e, ones), Extended(e, ones));
  }
  add(0.0L, 0.0L);
  std::mt19937_64 rng(20261213);
  for (int k = 0; k < 1000000; ++k) {
    const uint64_t s = rng() | kTop, r = rng();
    const auto e = static_cast<uint16_t>(0x3ff0 + rng() % 32);
    // Half of the pairs share low bits, so that their sums fall on or next to halfway points.
    const uint64_t t = k % 2 == 0 ? (rng() | kTop) : ((rng() << 8) | (s & 0xff) | kTop);
    add(Extended(e, s), Extended(static_cast<uint16_t>(e - r % 72), t));
  }
  const size_t in_range = a.size();
  const long double outside[] = {-0.0L,
                                 -0.5L,
                                 std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN(),
                                 std::numeric_limits<long double>::denorm_min(),
                                 Extended(1, kTop),
                                 Extended(0x7ffe, kTop),
                                 Extended(0x3fff, kTop >> 1)};  // no integer bit
  for (const long double x : outside) {
    add(x, 0.5L);
    add(0.5L, x);
  }
  std::vector<long double> out(a.size(), 0.0L);
  std::unique_ptr<bool[]> done(new bool[a.size()]);
  upgma_pass::Means(a.data(), b.data(), out.data(), done.get(), a.size());
  size_t wrong = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    if (k >= in_range) {
      EXPECT_FALSE(done[k]) << "value " << k - in_range << " of those outside";
      continue;
    }
    long double want = 0.0L + a[k];
    want += b[k];
    want *= 0.5L;
    if (!done[k] || !SameBits(out[k], want)) {
      if (++wrong <= 5)
        ADD_FAILURE() << "pair " << k << ": " << static_cast<double>(a[k]) << " + "
                      << static_cast<double>(b[k]) << (done[k] ? " differs" : " not taken");
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// Similarities become distances 1 - s in integers; they must round as the unit does, for every
// exponent down to where 1 - s is 1, for low bits that make halfway cases, and for values out of
// [0, 1] (left to the unit), into both kinds of entries.
TEST(UPGMAOfSimilarities, OneMinusIsTheExtendedPrecisionOne) {
  constexpr uint64_t kTop = uint64_t{1} << 63;
  std::vector<long double> s = {0.0L,
                                -0.0L,
                                1.0L,
                                0.5L,
                                std::nextafter(1.0L, 0.0L),
                                std::nextafter(0.5L, 0.0L),
                                -0.25L,
                                1.5L,
                                1000.0L,
                                std::numeric_limits<long double>::infinity(),
                                std::numeric_limits<long double>::quiet_NaN(),
                                std::numeric_limits<long double>::denorm_min(),
                                Extended(0x3ffd, kTop >> 1)};  // no integer bit
  for (int d = 0; d <= 70; ++d)
    for (const uint64_t low : {uint64_t{0}, uint64_t{1}, kTop >> 1, (kTop >> 1) + 1, ~kTop})
      for (const int shift : {0, 1, d % 64})
        s.push_back(Extended(static_cast<uint16_t>(0x3ffe - d), kTop | (low << shift)));
  std::mt19937_64 rng(1214);
  for (int k = 0; k < 300000; ++k)
    s.push_back(Extended(static_cast<uint16_t>(0x3ffe - rng() % 80), kTop | rng()));
  std::uniform_real_distribution<double> uniform(0, 1);
  for (int k = 0; k < 100000; ++k) s.push_back(static_cast<long double>(uniform(rng)) / 3);
  for (const size_t stride : {size_t{16}, size_t{10}}) {
    std::vector<unsigned char> out(s.size() * stride + 6);
    upgma_pass::OneMinus(s.data(), out.data(), stride, s.size());
    size_t wrong = 0;
    for (size_t k = 0; k < s.size(); ++k) {
      const long double want = 1 - s[k];
      long double got = 0;
      std::memcpy(&got, out.data() + k * stride, 10);
      if (!SameBits(got, want) && ++wrong <= 5)
        ADD_FAILURE() << "stride " << stride << ", value " << k << ": 1 - "
                      << static_cast<double>(s[k]);
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// A workspace that clusters on a packed triangle and then on a plain one (and back) gives the
// trees of a fresh one; so do similarities, whose distances are made in the triangle.
TEST(UPGMA, SimilaritiesAndAReusedWorkspaceGiveTheSameTrees) {
  UPGMAWorkspace workspace;
  int round = 0;
  for (uint16_t n : {60, 20, 90}) {
    std::mt19937_64 rng(n);
    SCOPED_TRACE("seed and n " + std::to_string(n));
    const SimilarityMatrix d = RandomMatrix(rng, n, 5, Special::kNone);
    SimilarityMatrix s = d;
    for (long double& v : s.v) v = 1 - v;
    RecordingReporter rep;
    NodeTable a, b, c, e;
    ASSERT_TRUE(UPGMA(d, a, n, Labels(n), rep));
    {
      const PackedTriangles layout(round++ % 2 == 0);
      ASSERT_TRUE(UPGMAOfSimilarities(s, b, n, Labels(n), rep, &workspace));
      ASSERT_TRUE(UPGMA(d, c, n, Labels(n), rep, &workspace));
    }
    ASSERT_TRUE(UPGMAOfSimilarities(s, e, n, Labels(n), rep, &workspace));
    EXPECT_TRUE(SameTables(a, b));
    EXPECT_TRUE(SameTables(a, c));
    EXPECT_TRUE(SameTables(a, e));
  }
}

// A triangle this large is filled on all threads; the trees must not depend on how many, nor on
// whether the triangle is packed.
TEST(UPGMA, ALargeTriangleGivesTheSameTreeOnOneAndSeveralThreads) {
  const unsigned before = DefaultThreads();
  for (const bool ties : {false, true}) {
    const uint16_t n = 1500;
    std::mt19937_64 rng(ties ? 7 : 8);
    SCOPED_TRACE(std::string("seed ") + (ties ? "7" : "8"));
    const SimilarityMatrix d = RandomMatrix(rng, n, ties ? 5 : 0, Special::kNone);
    RecordingReporter rep;
    NodeTable one, three, packed;
    SetDefaultThreads(1);
    ASSERT_TRUE(UPGMA(d, one, n, Labels(n), rep));
    SetDefaultThreads(3);
    ASSERT_TRUE(UPGMA(d, three, n, Labels(n), rep));
    {
      PackedTriangles layout;
      ASSERT_TRUE(UPGMA(d, packed, n, Labels(n), rep));
    }
    EXPECT_TRUE(SameTables(one, three));
    EXPECT_TRUE(SameTables(one, packed));
  }
  SetDefaultThreads(before);
}

// Every quotient of counts comes back from its long double; values that are no such quotient
// (a step away from one, outside [0, 1], a denominator past the bound) do not.
TEST(UPGMAExactTies, QuotientsComeBackFromTheirLongDoubles) {
  std::mt19937_64 rng(28);
  std::vector<std::pair<uint64_t, uint64_t>> fractions = {{0, 1}, {1, 1}, {1, 2}, {2, 138}};
  for (uint64_t q = 1; q <= 300; ++q)
    for (uint64_t p = 0; p <= q; ++p) fractions.push_back({p, q});
  for (int k = 0; k < 200000; ++k) {
    const uint64_t q = 1 + rng() % kMaxQuotientDenominator;
    fractions.push_back({rng() % (q + 1), q});
  }
  size_t wrong = 0;
  for (const auto& [p, q] : fractions) {
    const long double v = static_cast<long double>(p) / static_cast<long double>(q);
    // In lowest terms.
    const uint64_t g = std::gcd(p, q);
    uint64_t got_p = 0, got_q = 0;
    if ((!QuotientOf(v, got_p, got_q) || got_p != p / g || got_q != q / g) && ++wrong <= 5)
      ADD_FAILURE() << p << " / " << q;
  }
  EXPECT_EQ(wrong, 0u);
  uint64_t p = 0, q = 0;
  const long double one_third = 1.0L / 3;
  for (const long double v :
       {std::nextafter(one_third, 1.0L), std::nextafter(0.5L, 0.0L), 1.5L, -0.25L,
        static_cast<long double>(0.1), 1.0L / (kMaxQuotientDenominator + 1.0L),
        std::numeric_limits<long double>::quiet_NaN()})
    EXPECT_FALSE(QuotientOf(v, p, q)) << static_cast<double>(v);
}

// Band data (1, 0, 9; locus by locus, as the data set keeps them) and the exact similarity of
// each pair from its counts, by the formulas of the coefficients (none where a denominator is 0).
struct BandData {
  uint16_t n = 0, loci = 0;
  std::vector<uint8_t> cells;
  uint8_t Code(unsigned i, unsigned l) const { return cells[l * n + i]; }
};

std::optional<mpq_class> ExactSimilarity(const BandData& d, unsigned a, unsigned b,
                                         uint8_t coefficient, SimForm form) {
  unsigned c[10][10] = {};
  for (unsigned l = 0; l < d.loci; ++l) ++c[d.Code(a, l)][d.Code(b, l)];
  const unsigned c11 = c[1][1], c10 = c[1][0], c01 = c[0][1], c00 = c[0][0];
  const unsigned one_missing = c[1][9] + c[9][1] + c[0][9] + c[9][0];
  const unsigned shared = c11 + c[1][9] + c[9][1] + c[9][9];
  unsigned num = 0, den = 0;
  switch (coefficient) {
    case kJaccard:
      if (form != SimForm::Maximum && c11 == 0) return mpq_class(0);
      num = form == SimForm::Maximum ? shared : c11;
      den = num + c10 + c01 + (form == SimForm::Minimum ? one_missing : 0);
      break;
    case kDice:
      num = 2 * (form == SimForm::Maximum ? shared : c11);
      den = num + c10 + c01 + (form == SimForm::Minimum ? one_missing : 0);
      break;
    default:  // SMC
      num = form == SimForm::Maximum ? c11 + c00 + one_missing + c[9][9] : c11 + c00;
      den = num + c10 + c01 + (form == SimForm::Minimum ? one_missing : 0);
      break;
  }
  if (den == 0) return std::nullopt;
  mpq_class value(num, den);
  value.canonicalize();
  return value;
}

BandData RandomBands(std::mt19937_64& rng, uint16_t n, uint16_t loci, int missing_percent) {
  BandData d;
  d.n = n;
  d.loci = loci;
  d.cells.resize(static_cast<size_t>(n) * loci);
  for (uint8_t& cell : d.cells)
    cell = static_cast<int>(rng() % 100) < missing_percent ? 9 : static_cast<uint8_t>(rng() % 2);
  return d;
}

// Tie-heavy band data (few loci, so that means of different pairs meet again and again) through
// the similarity fill and the clustering with exact ties, against the plain procedure on
// rationals; with every layout of the fast path. Nei-Li keeps equality of long doubles.
TEST(UPGMAExactTies, MatchTheExactPlainProcedureOnBandData) {
  int differs_from_long_double_ties = 0;
  for (int layout_kind = 0; layout_kind < kLayouts; ++layout_kind) {
    const Layout layout(layout_kind);
    for (int run = 0; run < 40; ++run) {
      std::mt19937_64 rng(static_cast<uint64_t>(run) * 7919 + 28);
      // Two larger ones, where clusters of clusters tie.
      const auto n = static_cast<uint16_t>(run < 2 ? 60 + rng() % 40 : 3 + rng() % 22);
      const auto loci = static_cast<uint16_t>(2 + rng() % 14);
      const int missing = run % 2 == 0 ? 0 : 15;
      const BandData bands = RandomBands(rng, n, loci, missing);
      const PackedBands packed(bands.cells.data(), n, loci);
      for (const uint8_t coefficient : {kJaccard, kDice, kSMC, kNeiLi}) {
        for (const SimForm form : {SimForm::Standard, SimForm::Minimum, SimForm::Maximum}) {
          SCOPED_TRACE(std::string("layout") + kLayoutNames[layout_kind] + ", run " +
                       std::to_string(run) + ", n " + std::to_string(n) + ", loci " +
                       std::to_string(loci) + ", coefficient " + std::to_string(coefficient) +
                       ", form " + std::to_string(static_cast<int>(form)));
          RecordingReporter rep;
          SimilarityMatrix s(n);
          ASSERT_TRUE(ComputeMatrix(form, packed, coefficient, 6.0, s, rep));
          NodeTable fast, plain;
          RecordingReporter fast_rep, plain_rep;
          if (coefficient == kNeiLi) {
            const bool ok = UPGMA(s, fast, n, Labels(n), fast_rep);
            EXPECT_EQ(ok, reference::PlainUPGMA(s, plain, n, Labels(n), plain_rep));
            EXPECT_TRUE(SameTables(fast, plain));
            continue;
          }
          SimilarityMatrix d = s;
          std::vector<std::optional<mpq_class>> exact(s.v.size());
          for (unsigned i = 1; i <= n; ++i) {
            for (unsigned j = 1; j <= i; ++j) {
              d.At(i, j) = 1 - s.At(i, j);
              const auto e = ExactSimilarity(bands, i - 1, j - 1, coefficient, form);
              if (e) exact[TriangleIndex(i, j)] = 1 - *e;
            }
          }
          const bool ok = UPGMAOfSimilarities(s, fast, n, Labels(n), fast_rep, nullptr,
                                              EntryKind::CountQuotients);
          EXPECT_EQ(ok, reference::ExactPlainUPGMA(d, exact, plain, n, Labels(n), plain_rep));
          EXPECT_EQ(fast_rep.errors, plain_rep.errors);
          EXPECT_TRUE(SameTables(fast, plain));
          NodeTable measured;
          if (ok && reference::PlainUPGMA(d, measured, n, Labels(n), rep) &&
              !SameTables(measured, plain))
            ++differs_from_long_double_ties;
          if (HasFailure()) return;
        }
      }
    }
  }
  // The data meet ties that only the exact values see.
  EXPECT_GT(differs_from_long_double_ties, 0);
}

// Distances given as quotients (UPGMA of distances), tied only in their exact means: 5/138 and
// 7/138 make 6/138 as a mean, which a long double misses.
TEST(UPGMAExactTies, ATieOfMeansJoinsInOneNode) {
  const long double a = 2.0L / 138, b = 6.0L / 138, c = 5.0L / 138, e = 7.0L / 138;
  const SimilarityMatrix d = Triangle({{0}, {a, 0}, {c, e, 0}, {c, e, b, 0}});
  const LabelList labels = {"X1", "X2", "Y1", "Y2"};
  for (int layout_kind = 0; layout_kind < kLayouts; ++layout_kind) {
    SCOPED_TRACE(std::string("layout") + kLayoutNames[layout_kind]);
    const Layout layout(layout_kind);
    RecordingReporter rep;
    NodeTable t;
    ASSERT_TRUE(UPGMA(d, t, 4, labels, rep, nullptr, EntryKind::CountQuotients));
    ASSERT_EQ(t.Count(), 6u);
    EXPECT_EQ(t[6].children, 3);
    EXPECT_EQ(NewickText(t, "T", rep),
              "(Y1:0.021739130, Y2:0.021739130, (X1:0.007246377, X2:0.007246377):0.014492754)T;");
  }
}

// A new row's two smallest means tie exactly (5/7 against the mean of 4/7 and 6/7) while their
// long doubles differ: the first in matrix order is its minimum, whichever long double is
// smaller, and the other joins in the same step after it.
TEST(UPGMAExactTies, ANewRowsMinimumIsTheFirstOfItsExactlyTiedMeans) {
  const long double a = 5.0L / 7, c = 4.0L / 7, e = 6.0L / 7;
  // The pair with the larger long double mean comes first, so that the long doubles alone
  // would pick the other.
  const bool even_first = a > (c + e) * 0.5L;
  const long double p1 = even_first ? a : c, p2 = even_first ? a : e;
  const long double q1 = even_first ? c : a, q2 = even_first ? e : a;
  const SimilarityMatrix d = Triangle({{0}, {1.0L / 7, 0}, {p1, p2, 0}, {q1, q2, 1, 0}});
  std::vector<std::optional<mpq_class>> exact(d.v.size());
  for (unsigned i = 1; i <= 4; ++i) {
    for (unsigned j = 1; j <= i; ++j) {
      uint64_t p = 0, q = 0;
      ASSERT_TRUE(QuotientOf(d.At(i, j), p, q));
      exact[TriangleIndex(i, j)] = mpq_class(mpz_class(static_cast<unsigned long>(p)),
                                             mpz_class(static_cast<unsigned long>(q)));
    }
  }
  RecordingReporter rep;
  NodeTable plain, measured;
  ASSERT_TRUE(reference::ExactPlainUPGMA(d, exact, plain, 4, Labels(4), rep));
  ASSERT_TRUE(reference::PlainUPGMA(d, measured, 4, Labels(4), rep));
  EXPECT_FALSE(SameTables(plain, measured));  // the long doubles join in two steps
  for (int layout_kind = 0; layout_kind < kLayouts; ++layout_kind) {
    SCOPED_TRACE(std::string("layout") + kLayoutNames[layout_kind]);
    const Layout layout(layout_kind);
    NodeTable fast;
    ASSERT_TRUE(UPGMA(d, fast, 4, Labels(4), rep, nullptr, EntryKind::CountQuotients));
    EXPECT_TRUE(SameTables(fast, plain));
  }
}

}  // namespace
}  // namespace velk
