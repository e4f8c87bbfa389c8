// Data filtering and missing-data replacement: removal of individuals or loci by a criterion on
// their counts, the monomorphism tests, and the random replacement of missing cells.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/dataset.h"
#include "core/matrix_view.h"
#include "util/random.h"
#include "util/reporter.h"

namespace velk {

// A locus is monomorphic for presence when it has no absence and at least as many presences as
// missing cells; for absence likewise with the roles of 1 and 0 exchanged.
inline bool IsMonomorphicPresence(uint32_t c1, uint32_t c0, uint32_t c9) {
  return c0 == 0 && c1 >= c9;
}
inline bool IsMonomorphicAbsence(uint32_t c1, uint32_t c0, uint32_t c9) {
  return c1 == 0 && c0 >= c9;
}

// Writes every cell of source to target (same size), replacing each missing cell: with p exactly
// 0 by 0, exactly 1 by 1 (no draws); otherwise one uniform draw x per missing cell in storage
// order, 1 when x <= p, else 0.
void ReplaceMissing(const uint8_t* source, uint8_t* target, size_t size, double p, Random& rng);
inline void ReplaceMissing(const std::vector<uint8_t>& source, std::vector<uint8_t>& target,
                           double p, Random& rng) {
  target.resize(source.size());
  ReplaceMissing(source.data(), target.data(), source.size(), p, rng);
}

enum class Dimension { Individuals, Loci };

// Counts of one unit (an individual or a locus): presences, absences, missing cells, and the size
// of the other dimension (the denominator of its shares).
struct UnitCounts {
  uint32_t c1 = 0;
  uint32_t c0 = 0;
  uint32_t c9 = 0;
  uint32_t other = 0;
};

// Counts of every unit of the dimension in one pass over the matrix. Cells other than 0, 1 and 9
// are counted nowhere, so such a unit's counts fall short of the other dimension.
std::vector<UnitCounts> CountUnits(const MatrixView& m, Dimension dim);

// True when the unit is to be removed.
using RemovalCriterion = std::function<bool(const UnitCounts&)>;

// Removes every unit of the dimension that meets the criterion, keeping the order of the rest
// and of the other dimension, with their labels. Returns the number removed. When a unit's counts
// do not add up to the other dimension (a cell that is not 0, 1 or 9), reports "Data matrix
// error." and returns nothing, the data set unchanged. Nothing else of the data set is touched.
std::optional<uint32_t> RemoveUnits(DataSet& d, Dimension dim, const RemovalCriterion& remove,
                                    Reporter& reporter);

// Shares are quotients in extended precision compared with the threshold as held (a double):
// the double nearest 0.18 lies below 0.18, so a share of exactly 18 % exceeds it. A unit with
// an empty other dimension has no share and meets none of these criteria.
long double MissingShare(const UnitCounts& u);
long double BandFrequency(const UnitCounts& u);

RemovalCriterion MissingShareAbove(double threshold);
RemovalCriterion BandFrequencyBelow(double threshold);
RemovalCriterion BandFrequencyAbove(double threshold);
RemovalCriterion Monomorphic();
RemovalCriterion MonomorphicAbsence();
RemovalCriterion MonomorphicPresence();
RemovalCriterion MoreMissingThanPresences();

// Puts the original copy back as the current data set: matrix, counts and labels. MatrixSize
// becomes the size of the copy; the copy, the group selection and the reserves stay.
void RestoreOriginal(DataSet& d);

}  // namespace velk
