/*
 * Computes Shannon's index and its Bowman variance in base 2 from per-locus presence frequencies,
 * converts base-2 values to the chosen base, and counts monomorphic loci and presence cells of a
 * matrix view. Both index functions go through Log2, and UsableLogBase checks a base through the
 * same factor that ToLogBase applies.
 */
#include "stats/shannon.h"

#include <cmath>

#include "core/filter.h"

namespace velk {

long double Log2(long double x) { return std::log(x) * kLog2E; }

long double ShannonIndex(const std::vector<long double>& p) {
  long double s1 = 0;
  for (long double q : p)
    if (q > 0) s1 += q * Log2(q);
  return -s1;
}

ShannonValues ShannonBowman(uint32_t n, uint32_t L, const std::vector<long double>& p) {
  long double s1 = 0, s2 = 0;
  for (long double q : p) {
    // The negated test skips zero, negative and NaN frequencies alike, since every comparison with
    // NaN is false.
    if (!(q > 0)) continue;
    const long double lq = Log2(q);
    s1 += q * lq;
    s2 += q * lq * lq;
  }
  const long double i2 = -s1;
  const long double nn = static_cast<long double>(n);
  // The product is taken in 64 bits: n = 70000 gives 4.9e9, past 2^32.
  const long double n2 = static_cast<long double>(static_cast<uint64_t>(n) * n);  // exact
  const long double var2 = (s2 - i2 * i2) / nn + (static_cast<long double>(L) - 1) / (2 * n2);
  return {i2, var2};
}

long double LogBaseFactor(uint8_t log_base, long double log_base_a) {
  static const long double kLn2 = std::log(2.0L);
  switch (log_base) {
    case 0:
      return 1;
    case 1:
      return kLn2;
    case 2:
      return kLn2 / std::log(10.0L);
    default:
      return kLn2 / std::log(log_base_a);
  }
}

bool UsableLogBase(uint8_t log_base, long double log_base_a) {
  const long double f = LogBaseFactor(log_base, log_base_a);
  return std::isfinite(f) && f != 0;
}

uint32_t CountMonomorphicLoci(const MatrixView& m) {
  uint32_t count = 0;
  for (unsigned l = 1; l <= m.L; ++l) {
    const uint8_t* cells = m.Locus(l);
    uint32_t c1 = 0, c0 = 0, c9 = 0;
    for (uint32_t i = 0; i < m.n; ++i) {
      c1 += cells[i] == kPresent;
      c0 += cells[i] == kAbsent;
      c9 += cells[i] == kMissing;
    }
    // A locus counts once even when both tests hold.
    count += IsMonomorphicPresence(c1, c0, c9) || IsMonomorphicAbsence(c1, c0, c9);
  }
  return count;
}

uint64_t CountPresences(const MatrixView& m) {
  uint64_t count = 0;
  // n * L is formed in size_t so large matrices do not wrap in 32 bits.
  const size_t size = static_cast<size_t>(m.n) * m.L;
  for (size_t k = 0; k < size; ++k) count += m.cells[k] == kPresent;
  return count;
}

}  // namespace velk
