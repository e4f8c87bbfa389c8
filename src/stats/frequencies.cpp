/*
 * Counts band presences per locus or per individual by walking the locus columns of the matrix.
 * Each cell is checked against the present, absent and missing codes, and the first other code
 * reports an error and returns nothing, with no partial result. Missing cells add nothing to the
 * counts, but the divisors (n or L) still include them.
 */
#include "stats/frequencies.h"

#include "core/dataset.h"

namespace velk {

std::optional<std::vector<long double>> LocusFrequencies(const MatrixView& m, int mode,
                                                         Reporter& reporter) {
  std::vector<uint32_t> counts(m.L, 0);
  uint64_t total = 0;
  for (unsigned l = 1; l <= m.L; ++l) {
    const uint8_t* cells = m.Locus(l);
    uint32_t c = 0;
    for (uint32_t i = 0; i < m.n; ++i) {
      const uint8_t code = cells[i];
      if (code != kPresent && code != kAbsent && code != kMissing) {
        reporter.Error("Frequencies: Data Matrix Error");
        return std::nullopt;
      }
      // A missing cell counts as no presence; it is not dropped from the divisor.
      c += code == kPresent;
    }
    counts[l - 1] = c;
    total += c;
  }
  // Any mode other than 1 divides by the presences of the whole matrix. For example, with n = 4, a
  // locus with 2 presences and a total of 10, mode 1 gives 0.5 and mode 0 gives 0.2.
  const long double divisor =
      mode == 1 ? static_cast<long double>(m.n) : static_cast<long double>(total);
  std::vector<long double> freq(m.L);
  for (uint32_t l = 0; l < m.L; ++l) freq[l] = counts[l] / divisor;
  return freq;
}

std::optional<std::vector<long double>> IndividualFrequencies(const MatrixView& m,
                                                              Reporter& reporter) {
  std::vector<uint32_t> counts(m.n, 0);
  for (unsigned l = 1; l <= m.L; ++l) {
    const uint8_t* cells = m.Locus(l);
    for (uint32_t i = 0; i < m.n; ++i) {
      const uint8_t code = cells[i];
      if (code != kPresent && code != kAbsent && code != kMissing) {
        reporter.Error("Frequencies (indiv): Data Matrix Error");
        return std::nullopt;
      }
      counts[i] += code == kPresent;
    }
  }
  std::vector<long double> freq(m.n);
  // The divisor is every locus, missing ones included, so 3 presences over L = 12 give 0.25
  // however many of the others are missing.
  for (uint32_t i = 0; i < m.n; ++i) freq[i] = counts[i] / static_cast<long double>(m.L);
  return freq;
}

}  // namespace velk
