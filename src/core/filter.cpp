/*
 * Filters the data set: replaces missing cells, counts codes per individual or per locus, and
 * removes units chosen by a criterion. CountUnits builds one UnitCounts per unit. RemoveUnits
 * checks those counts, asks the criterion about each unit and rebuilds the matrix and the matching
 * label list. The criteria are closures over thresholds that see only the counts. RestoreOriginal
 * brings back the copy taken at load.
 */
#include "core/filter.h"

#include <algorithm>
#include <limits>

namespace velk {

void ReplaceMissing(const uint8_t* source, uint8_t* target, size_t size, double p, Random& rng) {
  // With p of 0 or 1 no random numbers are drawn, so the generator is not advanced.
  const bool fixed = p == 0.0 || p == 1.0;
  const uint8_t fixed_code = p == 1.0 ? kPresent : kAbsent;
  for (size_t k = 0; k < size; ++k) {
    const uint8_t c = source[k];
    if (c != kMissing) {
      target[k] = c;
    } else if (fixed) {
      target[k] = fixed_code;
    } else {
      // Otherwise one draw is made per missing cell, in cell order, so the same seed gives the
      // same matrix.
      target[k] = rng.UniformReal() <= p ? kPresent : kAbsent;
    }
  }
}

std::vector<UnitCounts> CountUnits(const MatrixView& m, Dimension dim) {
  const size_t n = m.n, L = m.L;
  const bool by_indiv = dim == Dimension::Individuals;
  std::vector<UnitCounts> units(by_indiv ? n : L);
  // other is the number of cells each unit should have: L for an individual and n for a locus.
  for (auto& u : units) u.other = static_cast<uint32_t>(by_indiv ? L : n);
  const uint8_t* cells = m.cells;
  for (size_t l = 0; l < L; ++l) {
    const uint8_t* locus = cells + l * n;
    for (size_t i = 0; i < n; ++i) {
      UnitCounts& u = units[by_indiv ? i : l];
      switch (locus[i]) {
        case kPresent:
          ++u.c1;
          break;
        case kAbsent:
          ++u.c0;
          break;
        case kMissing:
          ++u.c9;
          break;
        // Codes other than 0, 1 and 9 are counted nowhere, which leaves c1 + c0 + c9 short of
        // other.
        default:
          break;
      }
    }
  }
  return units;
}

// Returns how many units were removed. On the count check failing it returns nothing, before
// anything in d has changed.
std::optional<uint32_t> RemoveUnits(DataSet& d, Dimension dim, const RemovalCriterion& remove,
                                    Reporter& reporter) {
  const std::vector<UnitCounts> units = CountUnits(ViewOf(d), dim);
  std::vector<bool> removed(units.size());
  uint32_t r = 0;
  for (size_t k = 0; k < units.size(); ++k) {
    const UnitCounts& u = units[k];
    if (u.c1 + u.c0 + u.c9 != u.other) {
      reporter.Error("Data matrix error.");
      return std::nullopt;
    }
    // The criterion sees only the counts, never the unit's position or label.
    removed[k] = remove(u);
    r += removed[k];
  }

  const size_t n = d.IndivCount, L = d.LocusCount;
  const size_t kept = units.size() - r;
  const bool by_indiv = dim == Dimension::Individuals;
  LabelList& old_labels = by_indiv ? d.IndivLabels : d.LocusLabels;

  std::vector<uint8_t> matrix;
  matrix.reserve(by_indiv ? kept * L : n * kept);
  LabelList labels;
  labels.reserve(std::min(kept, old_labels.size()));
  // Only units that have a label carry one over, so a short label list stays short.
  for (size_t k = 0; k < units.size(); ++k)
    if (!removed[k] && k < old_labels.size()) labels.push_back(old_labels[k]);

  const uint8_t* cells = d.DataMatrix.data();
  if (by_indiv) {
    for (size_t l = 0; l < L; ++l) {
      const uint8_t* locus = cells + l * n;
      for (size_t i = 0; i < n; ++i)
        if (!removed[i]) matrix.push_back(locus[i]);
    }
  } else {
    // A kept locus is one contiguous run of n cells and is copied in a single insert.
    for (size_t l = 0; l < L; ++l)
      if (!removed[l]) matrix.insert(matrix.end(), cells + l * n, cells + (l + 1) * n);
  }

  old_labels = std::move(labels);
  if (by_indiv)
    d.IndivCount = static_cast<uint16_t>(kept);
  else
    d.LocusCount = static_cast<uint32_t>(kept);
  d.DataMatrix = std::move(matrix);
  return r;
}

long double MissingShare(const UnitCounts& u) {
  // The result is NaN when a unit has no cells. Every comparison with NaN is false, so the
  // threshold criteria never remove such a unit.
  if (u.other == 0) return std::numeric_limits<long double>::quiet_NaN();
  return static_cast<long double>(u.c9) / static_cast<long double>(u.other);
}

long double BandFrequency(const UnitCounts& u) {
  if (u.other == 0) return std::numeric_limits<long double>::quiet_NaN();
  return static_cast<long double>(u.c1) / static_cast<long double>(u.other);
}

// The test is strict: with 10 cells, 6 missing (0.6) is removed at threshold 0.5, but 5 missing
// (0.5) is kept.
RemovalCriterion MissingShareAbove(double threshold) {
  return [threshold](const UnitCounts& u) {
    return MissingShare(u) > static_cast<long double>(threshold);
  };
}

RemovalCriterion BandFrequencyBelow(double threshold) {
  return [threshold](const UnitCounts& u) {
    return BandFrequency(u) < static_cast<long double>(threshold);
  };
}

RemovalCriterion BandFrequencyAbove(double threshold) {
  return [threshold](const UnitCounts& u) {
    return BandFrequency(u) > static_cast<long double>(threshold);
  };
}

RemovalCriterion Monomorphic() {
  return [](const UnitCounts& u) {
    return IsMonomorphicPresence(u.c1, u.c0, u.c9) || IsMonomorphicAbsence(u.c1, u.c0, u.c9);
  };
}

RemovalCriterion MonomorphicAbsence() {
  return [](const UnitCounts& u) { return IsMonomorphicAbsence(u.c1, u.c0, u.c9); };
}

RemovalCriterion MonomorphicPresence() {
  return [](const UnitCounts& u) { return IsMonomorphicPresence(u.c1, u.c0, u.c9); };
}

RemovalCriterion MoreMissingThanPresences() {
  // A unit with 2 presences and 3 missing is removed. One with 3 and 3 is kept.
  return [](const UnitCounts& u) { return u.c1 < u.c9; };
}

void RestoreOriginal(DataSet& d) {
  // MatrixSize is recomputed from the original counts before the copy is resized to that size.
  d.MatrixSize = static_cast<int64_t>(static_cast<size_t>(d.OrigIndivCount) * d.OrigLocusCount);
  d.DataMatrix = d.OrigMatrix;
  d.DataMatrix.resize(static_cast<size_t>(d.MatrixSize));  // the copy always has this size
  d.IndivCount = d.OrigIndivCount;
  d.LocusCount = d.OrigLocusCount;
  d.IndivLabels = d.OrigIndivLabels;
  d.LocusLabels = d.OrigLocusLabels;
}

}  // namespace velk
