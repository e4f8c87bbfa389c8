// Helpers of the core tests: a Reporter that records messages, whole-data-set comparison, and a
// data set from text rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dataset.h"
#include "test_support.h"
#include "util/reporter.h"

namespace velk::testing {

// Every field of the data set, the original copy and the reserves included.
inline ::testing::AssertionResult SameDataSet(const DataSet& a, const DataSet& b) {
#define VELK_SAME(f) \
  if (!(a.f == b.f)) return ::testing::AssertionFailure() << #f " differs"
  VELK_SAME(DataLoaded);
  VELK_SAME(IndivCount);
  VELK_SAME(LocusCount);
  VELK_SAME(DataMatrix);
  VELK_SAME(MatrixSize);
  VELK_SAME(IndivLabels);
  VELK_SAME(LocusLabels);
  VELK_SAME(OrigMatrix);
  VELK_SAME(OrigIndivCount);
  VELK_SAME(OrigLocusCount);
  VELK_SAME(OrigIndivLabels);
  VELK_SAME(OrigLocusLabels);
  VELK_SAME(FullMatrix);
  VELK_SAME(FullIndivCount);
  VELK_SAME(FullIndivLabels);
  VELK_SAME(CurrentGroup);
  VELK_SAME(LociFullMatrix);
  VELK_SAME(LociFullLocusCount);
  VELK_SAME(LociFullLocusLabels);
#undef VELK_SAME
  return ::testing::AssertionSuccess();
}

// A loaded data set from rows of individuals ("10?1": 1, 0 and ? for missing), labels given or
// default, with its original copy.
inline DataSet MakeDataSet(const std::vector<std::string>& rows,
                           const std::vector<std::string>& indiv_labels = {},
                           const std::vector<std::string>& locus_labels = {}) {
  DataSet d;
  d.IndivCount = static_cast<uint16_t>(rows.size());
  d.LocusCount = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
  d.DataMatrix.assign(static_cast<size_t>(d.IndivCount) * d.LocusCount, 0);
  for (unsigned i = 1; i <= d.IndivCount; ++i)
    for (unsigned l = 1; l <= d.LocusCount; ++l) {
      const char c = rows[i - 1][l - 1];
      d.SetCell(i, l, c == '1' ? kPresent : c == '0' ? kAbsent : kMissing);
    }
  d.MatrixSize = static_cast<int64_t>(d.DataMatrix.size());
  d.MakeDefaultIndivLabels();
  d.MakeDefaultLocusLabels();
  if (!indiv_labels.empty()) d.IndivLabels = indiv_labels;
  if (!locus_labels.empty()) d.LocusLabels = locus_labels;
  d.DataLoaded = true;
  d.TakeOriginalCopy();
  return d;
}

}  // namespace velk::testing
