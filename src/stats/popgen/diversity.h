// Gene diversity of dominant markers per population and over populations: band counts per
// population and locus, the null-allele frequency estimates (square root, Lynch & Milligan 1994,
// Zhivotovsky 1999), expected heterozygosity, Ht / Hw / Hb / Fst with a bootstrap over loci and a
// permutation test, Nei's identities and distances and the per-locus Shannon information index.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/matrix_view.h"

namespace velk {

// Band counts of one locus in every population: individuals showing the band and individuals
// scored (band present or absent, not missing).
struct LocusBandCounts {
  std::vector<uint32_t> present;
  std::vector<uint32_t> scored;
};

// The individuals in order as runs of one population each, so that a locus is counted run by
// run over contiguous cells (the usual case: populations are blocks of the data set).
struct PopulationRuns {
  struct Run {
    uint32_t begin, length, pop;
  };
  std::vector<Run> runs;
  uint32_t pops = 0;
};
PopulationRuns RunsOf(const std::vector<uint32_t>& pop, uint32_t pops);
// Counts locus `cells` (n cells, one per individual) into counts (sized to runs.pops, zeroed here).
void CountLocus(const uint8_t* cells, const PopulationRuns& runs, LocusBandCounts& counts);

enum class AlleleEstimator : uint8_t {
  SquareRoot = 0,     // q = sqrt(x), x the band-absent frequency (with Fis, its generalisation)
  LynchMilligan = 1,  // the square root corrected for its bias (Lynch & Milligan 1994)
  Bayesian = 2,       // posterior mean under a uniform prior on q (Zhivotovsky 1999); Fis 0 only
};

// The null (band-absent) allele frequency at one locus of one population and the sampling
// variance of that estimate.
struct AlleleEstimate {
  long double q = 0;
  long double var = 0;
};

// The fewest band-absent individuals a population needs at a locus for Lynch & Milligan's
// estimate: their rule leaves out loci with a null-phenotype frequency below 3 / N.
inline constexpr uint32_t kLynchMilliganMinAbsent = 3;

// Zhivotovsky's posterior moments need Gamma ratios; this table holds Gamma(k + 1) / Gamma(k +
// 1/2) for k = 0 ... max_n + 1, computed once per analysis.
class GammaRatios {
 public:
  explicit GammaRatios(uint32_t max_n);
  long double operator()(uint32_t k) const { return t_[k]; }

 private:
  std::vector<long double> t_;
};

// The estimate from `absent` band-absent individuals among `scored` (at least 1). fis in [0, 1];
// the Bayesian estimate assumes fis = 0. ratios is needed for the Bayesian estimate only.
AlleleEstimate EstimateNullAllele(AlleleEstimator estimator, uint32_t absent, uint32_t scored,
                                  long double fis, const GammaRatios* ratios);

struct DiversityOptions {
  AlleleEstimator estimator = AlleleEstimator::SquareRoot;
  long double fis = 0;
  uint32_t bootstraps = 0;    // replicates of the bootstrap over loci; 0: no standard errors
  uint32_t permutations = 0;  // permutations of individuals among populations; 0: no test
  uint64_t seed = 0;
  unsigned threads = 0;  // 0: the process's thread count
  bool per_locus = false;
};

struct PopulationDiversity {
  uint32_t n = 0;            // individuals
  uint32_t polymorphic = 0;  // loci with both alleles at frequency >= 0.05
  long double percent_polymorphic = 0;
  long double band_frequency = 0;           // mean over loci
  long double hj = 0, hj_se = 0;            // 2pq, its mean and standard error over loci
  long double uhj = 0, uhj_se = 0;          // 2pq + 2 Var(q), unbiased
  long double shannon = 0, shannon_se = 0;  // -(p ln p + q ln q), 0 ... ln 2
};

// Pair (i, j), j < i, of a strict lower triangle at i (i - 1) / 2 + j.
inline size_t PairIndex(uint32_t i, uint32_t j) { return static_cast<size_t>(i) * (i - 1) / 2 + j; }

struct DiversityResult {
  std::string error;           // when not empty, nothing was computed and this says why
  uint32_t loci = 0;           // loci of the data set
  uint32_t loci_used = 0;      // loci every figure is computed over
  uint32_t loci_unscored = 0;  // left out: no individual of some population scored
  uint32_t loci_rule = 0;      // left out by Lynch & Milligan's rule
  std::vector<PopulationDiversity> pops;
  long double ht = 0, hw = 0, hb = 0, fst = 0;
  // Standard errors from the bootstrap over loci; NaN without bootstrap.
  long double ht_se = 0, hw_se = 0, hb_se = 0, fst_se = 0;
  long double fst_p = 0;  // permutation test; NaN without permutations
  std::vector<long double> nei_identity, nei_distance, nei_unbiased;  // by PairIndex
  // With per_locus: the used loci (from 1) and, per used locus and population, the band
  // frequency and the estimated null-allele frequency, at [k * pops + j].
  std::vector<uint32_t> used;
  std::vector<long double> band_freq, null_freq;
  bool cancelled = false;
  uint64_t done = 0;  // replicates finished when cancelled
};

// done, total -> false to cancel.
using DiversityProgressFn = std::function<bool(uint64_t, uint64_t)>;

// The refusal message for a design that cannot be analysed (fewer than two populations, a
// population of one); empty when it can. names are the populations' names.
std::string DiversityDesignProblem(const std::vector<uint32_t>& pop, uint32_t pops,
                                   const std::vector<std::string>& names);

// Everything for populations pop[i] (0 ... pops - 1, one per individual of m).
DiversityResult RunGeneDiversity(const MatrixView& m, const std::vector<uint32_t>& pop,
                                 uint32_t pops, const DiversityOptions& options,
                                 const DiversityProgressFn& progress);

// The populations of permutation k of a series with this seed: the individuals shuffled among
// the populations, sizes kept. The test and any reference use the same draw.
std::vector<uint32_t> PermutedPopulations(const std::vector<uint32_t>& pop, uint64_t seed,
                                          uint32_t k);
// The loci of bootstrap replicate b: `count` indices drawn in [0, count) with replacement.
std::vector<uint32_t> BootstrapLoci(uint32_t count, uint64_t seed, uint32_t b);

}  // namespace velk
