// PhiPT between every pair of populations: the one-level AMOVA of the two populations alone, on
// the distances AMOVA uses, with a permutation test of individuals between the two.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "stats/amova.h"

namespace velk {

struct PairwisePhiptOptions {
  uint32_t permutations = 999;
  // Permutation k of pair (a, b), b < a, draws from the stream PermuteAmovaDesign gives test
  // PairIndex(a, b) and permutation k: the result depends on nothing else.
  uint64_t seed = 0;
  unsigned threads = 0;  // 0: every core
};

// Lower triangles over the populations: pair (a, b), b < a, at PairIndex(a, b).
struct PairwisePhiptResult {
  uint32_t pops = 0;
  std::vector<long double> phi;  // Nan where the pair's total variance is 0
  std::vector<long double> p;    // empty without permutations; Nan where phi is Nan
  uint64_t done = 0;             // permutations computed, over every pair
  bool cancelled = false;
  static size_t PairIndex(uint32_t a, uint32_t b) {
    return static_cast<size_t>(a) * (a - 1) / 2 + b;
  }
  long double Phi(uint32_t a, uint32_t b) const {
    return a > b ? phi[PairIndex(a, b)] : phi[PairIndex(b, a)];
  }
};

// Reports done of total permutations (over every pair); returns false to stop.
using PhiptProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

// design: one level, at least two populations, each of at least one individual, and every pair
// with at least three individuals together. Each permutation sums the distances within the
// smaller population of the pair only: the rest follows from sums fixed for the pair.
PairwisePhiptResult RunPairwisePhipt(const AmovaDistances& d, const AmovaDesign& design,
                                     const PairwisePhiptOptions& options,
                                     const PhiptProgressFn& progress = {});

// The design of the pair (a, b) alone: its individuals (indices into the whole design, a's first,
// each population in ascending order) and their populations, 0 for a and 1 for b.
struct PairDesign {
  std::vector<uint32_t> members;
  AmovaDesign design;
};
PairDesign PairOf(const AmovaDesign& design, uint32_t a, uint32_t b);

}  // namespace velk
