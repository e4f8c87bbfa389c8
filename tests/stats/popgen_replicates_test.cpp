// Error rates from replicated samples: the pairing rules, and the mismatch counts against a
// worked example and against the formula of Bonin et al. (2004) computed cell by cell.
#include <gtest/gtest.h>

#include <random>

#include "stats/popgen/replicates.h"
#include "test_support.h"

namespace velk {
namespace {

TEST(ReplicatePairs, BySuffix) {
  const LabelList labels = {"A", "B", "A_R", "C_R", "B_rep", "A_R_R", "_R"};
  const struct {
    std::string suffix;
    std::vector<ReplicatePair> pairs;
    std::vector<std::string> unpaired;
  } cases[] = {
      // "_R" alone is no replicate (nothing before the suffix); A_R_R repeats A_R.
      {"_R", {{2, 0}, {5, 2}}, {"C_R"}},
      {"_rep", {{4, 1}}, {}},
      {"", {}, {}},
      {"_X", {}, {}},
  };
  for (const auto& c : cases) {
    const ReplicatePairing r = PairBySuffix(labels, c.suffix);
    EXPECT_EQ(r.pairs, c.pairs) << c.suffix;
    EXPECT_EQ(r.unpaired, c.unpaired) << c.suffix;
  }
}

TEST(ReplicatePairs, ByTheMembersOfAGroup) {
  // Only members are replicates, so B_R (no member) stays an individual of its own; a member
  // without the suffix or without its individual is unpaired; names of no label pass.
  const LabelList labels = {"A", "B", "A_R", "B_R", "C_R", "D"};
  const ReplicatePairing r = PairByMembers(labels, {"C_R", "A_R", "D", "Gone_R"}, "_R");
  EXPECT_EQ(r.pairs, (std::vector<ReplicatePair>{{2, 0}}));
  EXPECT_EQ(r.unpaired, (std::vector<std::string>{"C_R", "D"}));
}

TEST(ReplicateErrors, WorkedExample) {
  // Rows: A, A_R, B, B_R. A and A_R compare at loci 1-3 (one mismatch, locus 2); B and B_R at
  // all five (one mismatch, locus 3). Loci 4 and 5 each have one comparison.
  Program p;
  testing::SetData(p, {"110?1", "1001?", "01110", "01010"});
  const ReplicateCounts c = CountReplicateMismatches(ViewOf(p.data), {{1, 0}, {3, 2}});
  EXPECT_EQ(c.locus_compared, (std::vector<uint32_t>{2, 2, 2, 1, 1}));
  EXPECT_EQ(c.locus_mismatches, (std::vector<uint32_t>{0, 1, 1, 0, 0}));
  EXPECT_EQ(c.pair_compared, (std::vector<uint32_t>{3, 5}));
  EXPECT_EQ(c.pair_mismatches, (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(c.compared, 8u);
  EXPECT_EQ(c.mismatches, 2u);
  EXPECT_EQ(ErrorRate(c.mismatches, c.compared), 0.25L);
  EXPECT_EQ(ErrorRate(0, 0), -1.0L);
}

TEST(ReplicateErrors, AgreeWithTheFormulaOnRandomData) {
  const uint64_t seed = testing::TestSeed();
  std::mt19937_64 gen(seed);
  for (int round = 0; round < 20; ++round) {
    const uint32_t n = 2 + gen() % 30, L = 1 + gen() % 40;
    std::vector<std::string> rows(n, std::string(L, '0'));
    for (auto& r : rows)
      for (auto& cell : r) cell = "01?"[gen() % 3];
    Program p;
    testing::SetData(p, rows);
    std::vector<ReplicatePair> pairs;
    for (uint32_t k = 0; k < n / 2; ++k)
      pairs.push_back({static_cast<uint32_t>(gen() % n), static_cast<uint32_t>(gen() % n)});
    const ReplicateCounts c = CountReplicateMismatches(ViewOf(p.data), pairs);
    // e_l = (pairs with 1 in one member and 0 in the other) / (pairs scored in both), and the
    // overall rate over all loci and pairs.
    uint64_t all_mismatches = 0, all_compared = 0;
    for (uint32_t l = 1; l <= L; ++l) {
      uint32_t mismatches = 0, compared = 0;
      for (const auto& pr : pairs) {
        const char a = rows[pr.replicate][l - 1], b = rows[pr.individual][l - 1];
        if (a == '?' || b == '?') continue;
        ++compared;
        if (a != b) ++mismatches;
      }
      EXPECT_EQ(c.locus_compared[l - 1], compared) << "seed " << seed;
      EXPECT_EQ(c.locus_mismatches[l - 1], mismatches) << "seed " << seed;
      all_mismatches += mismatches;
      all_compared += compared;
    }
    EXPECT_EQ(c.mismatches, all_mismatches) << "seed " << seed;
    EXPECT_EQ(c.compared, all_compared) << "seed " << seed;
  }
}

}  // namespace
}  // namespace velk
