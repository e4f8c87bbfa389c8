// Shannon's information index over the band-presence frequencies of the loci, its analytic
// variance after Bowman et al. (1969), and the conversion to the chosen logarithm base.
#pragma once

#include <cstdint>
#include <vector>

#include "core/matrix_view.h"

namespace velk {

// log2 x = ln x * log2(e); only for x > 0.
inline constexpr long double kLog2E = 1.4426950408889634L;
long double Log2(long double x);

// I2 = -sum p log2 p over the loci with p > 0 (zero and NaN frequencies add nothing).
// An empty list gives 0.
long double ShannonIndex(const std::vector<long double>& p);

struct ShannonValues {
  long double index = 0;     // I2, base 2
  long double variance = 0;  // var2, base 2
};

// I2 and var2 = (S2 - I2^2) / n + (L - 1) / (2 n^2), S2 = sum p (log2 p)^2 over p > 0. L counts
// every locus, those with frequency 0 included. n = 0 gives NaN (callers check first).
ShannonValues ShannonBowman(uint32_t n, uint32_t L, const std::vector<long double>& p);

// The factor f that turns a base-2 value into the chosen base: 1 (base 2), ln 2 (e),
// ln 2 / ln 10 (10), ln 2 / ln A (other). A = 1 gives +Inf; callers refuse that base first.
long double LogBaseFactor(uint8_t log_base, long double log_base_a);
// f * x. Indexes and variances alike are multiplied by f (not the variance by f^2).
inline long double ToLogBase(long double x, uint8_t log_base, long double log_base_a) {
  return LogBaseFactor(log_base, log_base_a) * x;
}
// True when the chosen base gives a finite, non-zero factor (base A = 1 does not).
bool UsableLogBase(uint8_t log_base, long double log_base_a);

// Number of loci monomorphic for presence or for absence.
uint32_t CountMonomorphicLoci(const MatrixView& m);
// Number of cells with a presence.
uint64_t CountPresences(const MatrixView& m);

}  // namespace velk
