// The storage of matrix entries: what resizing keeps, copies and comparisons as a vector's, and
// large blocks on large-page boundaries.
#include "stats/matrix_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace velk {
namespace {

std::vector<long double> Ramp(size_t size) {
  std::vector<long double> v(size);
  for (size_t k = 0; k < size; ++k) v[k] = 0.5L + static_cast<long double>(k);
  return v;
}

TEST(MatrixValues, ResizeKeepsLeadingEntriesAndReusesMemoryThatFits) {
  struct Case {
    size_t from, to;
    bool same_memory;
  };
  const Case cases[] = {
      {10, 4, true}, {10, 10, true}, {10, 0, true}, {4, 11, false}, {0, 3, false}, {1, 2000, false},
  };
  for (const Case& c : cases) {
    MatrixValues m = Ramp(c.from);
    const long double* before = m.data();
    const size_t capacity = m.capacity();
    m.resize(c.to);
    ASSERT_EQ(m.size(), c.to);
    EXPECT_EQ(m.empty(), c.to == 0);
    EXPECT_GE(m.capacity(), c.to);
    if (c.same_memory) {
      EXPECT_EQ(m.data(), before) << c.from << " -> " << c.to;
      EXPECT_EQ(m.capacity(), capacity);
    }
    for (size_t k = 0; k < std::min(c.from, c.to); ++k)
      ASSERT_EQ(m[k], 0.5L + static_cast<long double>(k)) << c.from << " -> " << c.to;
    // The new entries are writable to the end.
    for (size_t k = c.from; k < c.to; ++k) m[k] = -1;
    // Shrunk and grown back within the capacity: the memory stays.
    const long double* kept = m.data();
    m.resize(m.capacity());
    EXPECT_EQ(m.data(), kept);
  }
}

TEST(MatrixValues, CopiesMovesAndComparisonsAsAVector) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const std::vector<long double> plain = {1.0L, -0.0L, 0.25L};
  MatrixValues a = plain;
  const MatrixValues copy = a;
  EXPECT_EQ(copy, a);
  EXPECT_NE(copy.data(), a.data());
  EXPECT_EQ(std::vector<long double>(a), plain);
  EXPECT_EQ(a, (MatrixValues{1.0L, 0.0L, 0.25L}));  // -0 equals +0, as in a vector
  EXPECT_NE(a, (MatrixValues{1.0L, 0.0L}));
  EXPECT_NE(a, (MatrixValues{1.0L, 0.0L, 0.5L}));
  const MatrixValues with_nan = {nan};
  EXPECT_NE(with_nan, with_nan);  // NaN differs from itself, as in a vector

  MatrixValues moved = std::move(a);
  EXPECT_EQ(moved, copy);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from matrix is empty

  MatrixValues filled(3);
  filled.assign(5, 2.0L);
  EXPECT_EQ(filled, MatrixValues(5, 2.0L));
  filled = copy;
  EXPECT_EQ(filled, copy);
  filled = filled;  // self-assignment keeps the entries
  EXPECT_EQ(filled, copy);
  long double sum = 0;
  for (long double x : copy) sum += x;
  EXPECT_EQ(sum, 1.25L);
}

TEST(MatrixValues, LargeBlocksStartOnALargePage) {
  const size_t large = MatrixValues::kLargeBlockBytes / sizeof(long double);
  for (size_t size : {large, large + 1, 3 * large}) {
    MatrixValues m(size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.data()) % (size_t{2} << 20), 0u) << size;
    m[0] = 1;
    m[size - 1] = 2;  // the whole block is ours
    EXPECT_EQ(m[0] + m[size - 1], 3);
  }
}

}  // namespace
}  // namespace velk
