// Band patterns per population for dominant markers: bands present, private bands (present in no
// other population), bands with frequency >= 5 %, locally common bands (>= 5 % and present in at
// most 25 % or 50 % of the populations) and the mean unbiased expected heterozygosity.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/matrix_view.h"

namespace velk {

struct BandPatternRow {
  uint32_t n = 0;              // individuals
  uint32_t bands = 0;          // loci where some individual of the population shows the band
  uint32_t frequent = 0;       // band frequency >= 5 %
  uint32_t private_bands = 0;  // present here and in no other population
  uint32_t common25 = 0;       // >= 5 % here and present in at most 25 % of the populations
  uint32_t common50 = 0;       // ... at most 50 %
  // Unbiased expected heterozygosity, mean over the loci scored in the population and its
  // standard error: uHe = 2N / (2N - 1) * 2pq, q = sqrt(band-absent frequency), N the
  // individuals scored.
  long double uhe = 0, uhe_se = 0;
  std::vector<uint32_t> private_loci;  // from 1, in order
};

struct BandPatterns {
  std::string error;  // when not empty, nothing was computed and this says why
  std::vector<BandPatternRow> pops;
};

// The refusal for a design that cannot be compared (fewer than two populations); empty when fine.
std::string BandPatternsDesignProblem(uint32_t pops);

BandPatterns ComputeBandPatterns(const MatrixView& m, const std::vector<uint32_t>& pop,
                                 uint32_t pops, unsigned threads = 0);

}  // namespace velk
