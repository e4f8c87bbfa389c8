// Helpers shared by the tree tests: a Reporter that records, matrices from lists, node-table
// comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "stats/simmatrix.h"
#include "trees/node_table.h"
#include "util/reporter.h"
#include "test_support.h"

namespace velk::testing {

// A matrix given row by row: row i holds the entries (i, 1) ... (i, i).
inline SimilarityMatrix Triangle(std::initializer_list<std::initializer_list<long double>> rows) {
  SimilarityMatrix m(static_cast<uint16_t>(rows.size()));
  size_t k = 0;
  for (const auto& row : rows)
    for (long double v : row) m.v[k++] = v;
  return m;
}

inline bool SameValue(long double a, long double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Every field of every node, lengths bit for bit (a NaN equals a NaN).
inline ::testing::AssertionResult SameTables(const NodeTable& a, const NodeTable& b) {
  if (a.Count() != b.Count())
    return ::testing::AssertionFailure()
           << "node counts differ: " << a.Count() << " and " << b.Count();
  for (unsigned k = 1; k <= a.Count(); ++k) {
    const TreeNode &x = a[k], &y = b[k];
    if (x.number != y.number || x.label != y.label || !SameValue(x.length, y.length) ||
        x.parent != y.parent || x.children != y.children) {
      return ::testing::AssertionFailure()
             << "node " << k << " differs: (" << x.number << ", " << x.label << ", "
             << static_cast<double>(x.length) << ", " << x.parent << ", " << x.children << ") and ("
             << y.number << ", " << y.label << ", " << static_cast<double>(y.length) << ", "
             << y.parent << ", " << y.children << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace velk::testing
