// Average similarity under missing data: for every entry, the mean (and variance and standard
// deviation) of JC values drawn uniformly between its minimum and its maximum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "stats/simmatrix.h"
#include "util/random.h"

namespace velk {

// Progress of a long series: (done, total) -> false to stop.
using ProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

// For each entry position k < count, in storage order, with lo = min.v[k] and hi = max.v[k]:
// - lo = hi, or either NaN: mean hi, variance 0, standard deviation 0; no random number is used;
// - otherwise JC draws x = lo + (hi - lo) * u with u uniform in [0, 1) from rng; mean = sum / JC,
//   variance = (sum of squares - JC * mean * mean) / (JC - 1) (NaN for JC = 1), standard
//   deviation = sqrt(variance).
// The direct draw has the distribution of accepting uniform [0, 1) values that fall in [lo, hi]
// (for 0 <= lo <= hi <= 1, as every Jaccard, Dice and SMC pair has) and cannot loop forever.
// Every variant draws alike, so they consume rng alike. Output matrices are made to min's size
// when theirs differs. jc must be at least 1 (std::invalid_argument otherwise). `progress` is
// called about every 1% of the entries; when it returns false the outputs are left partly
// filled and the result is false.
bool DrawAverageMatrix(const SimilarityMatrix& min, const SimilarityMatrix& max, size_t count,
                       uint32_t jc, Random& rng, SimilarityMatrix& mean,
                       const ProgressFn& progress = {});
bool DrawAverageMatrix(const SimilarityMatrix& min, const SimilarityMatrix& max, size_t count,
                       uint32_t jc, Random& rng, SimilarityMatrix& mean, SimilarityMatrix& variance,
                       const ProgressFn& progress = {});
bool DrawAverageMatrix(const SimilarityMatrix& min, const SimilarityMatrix& max, size_t count,
                       uint32_t jc, Random& rng, SimilarityMatrix& mean, SimilarityMatrix& variance,
                       SimilarityMatrix& stddev, const ProgressFn& progress = {});

}  // namespace velk
