// Analysis of molecular variance (Excoffier, Smouse & Quattro 1992) for band data: the distance
// matrix between band profiles, the variance table of one or two levels with its Phi statistics,
// and their permutation tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/matrix_view.h"

namespace velk {

// How a pair's distance treats loci that either individual lacks.
enum class AmovaMissing : uint8_t {
  Pairwise = 0,      // differences over the loci both scored, times L / (loci both scored)
  CompleteLoci = 1,  // only the loci without any missing cell
};

// Squared Euclidean distances between band profiles (the number of loci at which two individuals
// differ), as the strict lower triangle: pair (i, j), j < i, from 0, at i (i - 1) / 2 + j.
struct AmovaDistances {
  uint32_t n = 0;
  std::vector<double> tri;
  static size_t Index(uint32_t i, uint32_t j) { return static_cast<size_t>(i) * (i - 1) / 2 + j; }
  double At(uint32_t i, uint32_t j) const {
    if (i == j) return 0;
    return i > j ? tri[Index(i, j)] : tri[Index(j, i)];
  }
};

// Why no distance matrix could be made.
struct AmovaDistanceProblem {
  enum class Kind { NoSharedLocus, NoCompleteLocus } kind = Kind::NoSharedLocus;
  uint32_t a = 0, b = 0;  // NoSharedLocus: the first such pair (a < b, from 0)
};

struct AmovaDistanceResult {
  std::optional<AmovaDistances> distances;
  AmovaDistanceProblem problem;  // when distances is empty
  uint32_t loci_used = 0;        // L for Pairwise; the complete loci for CompleteLoci
};

// The distances of every pair, counted from packed presence and absence bitsets. Pairwise: a
// pair with no locus scored by both has no distance; CompleteLoci: no complete locus, none.
AmovaDistanceResult AmovaDistanceMatrix(const MatrixView& m, AmovaMissing rule);

// The hierarchy: every individual in one population, every population (with at least one
// individual) in one region when there are two levels.
struct AmovaDesign {
  std::vector<uint32_t> pop;     // per individual (from 0): its population, 0 ... pops - 1
  std::vector<uint32_t> region;  // per population: its region; empty for one level
  uint32_t pops = 0;
  uint32_t regions = 0;  // 0 for one level
  bool TwoLevels() const { return regions > 0; }
};

// One row per source of variation, top to bottom: one level "among pops", "within pops"; two
// levels "among regions", "among pops within regions", "within pops"; then the total.
struct AmovaTable {
  std::vector<long double> df, ssd, msd, sigma, percent;
  // One level: Phi_PT. Two levels: Phi_RT, Phi_PR, Phi_PT.
  std::vector<long double> phi;
};

// The permutation scheme behind each Phi: individuals among all populations (Phi_PT),
// individuals among the populations of their region (Phi_PR), whole populations among regions
// (Phi_RT). A statistic's test uses the scheme of its row in AmovaTable::phi.
enum class AmovaScheme : uint8_t {
  IndividualsAmongAll,
  IndividualsWithinRegions,
  PopsAmongRegions
};
std::vector<AmovaScheme> AmovaSchemes(const AmovaDesign& design);

struct AmovaOptions {
  uint32_t permutations = 999;
  uint64_t seed = 0;     // permutation k of test t draws from a stream of (seed, t, k) alone
  unsigned threads = 0;  // 0: every core
};

struct AmovaResult {
  AmovaTable table;
  // Per Phi: (1 + permutations at least as large, to rounding) / (permutations + 1); empty
  // without permutations. Nan when the Phi itself is undefined.
  std::vector<long double> p;
  uint64_t done = 0;  // permutations computed, over every test
  bool cancelled = false;
};

// Reports done of total permutations (over every test); returns false to stop.
using AmovaProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

// The variance table of the design and, unless options.permutations is 0, the tests. The
// design must be one BuildAmovaHierarchy accepts: every population and region holds someone,
// df within is at least 1 and, for two levels, there are at least two regions and more
// populations than regions. stats, when given, receives for each test the
// Phi of every permutation (the tests compare them with a plain computation).
//
// Cost: a pass over the triangle for the observed table, then per permutation only the sums of
// the distances within the permuted groups: about sum(n_p^2) / 2 reads for a test among
// individuals, O(pops^2) for populations among regions.
AmovaResult RunAmova(const AmovaDistances& d, const AmovaDesign& design,
                     const AmovaOptions& options, const AmovaProgressFn& progress = {},
                     std::vector<std::vector<long double>>* stats = nullptr);

// The table from the sums of squared deviations and the group sizes: ssd_wr (within regions) is
// ignored for one level. Phi values are Nan when the total variance is 0.
AmovaTable AmovaTableFromSsd(const AmovaDesign& design, long double ssd_total, long double ssd_wr,
                             long double ssd_wp);

// Permutation k of test t: the population of each individual and the region of each population
// after the test's scheme (region is left empty for one level). Both the fast path and the
// tests' plain computation take their permutations from here.
void PermuteAmovaDesign(const AmovaDesign& design, AmovaScheme scheme, uint64_t seed, uint32_t test,
                        uint32_t k, std::vector<uint32_t>& pop, std::vector<uint32_t>& region);

}  // namespace velk
