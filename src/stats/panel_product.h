// The product of a symmetric matrix, stored as its packed lower triangle, with a panel of 16
// vectors: the inner step of the eigensolver of principal coordinates. One pass over the triangle
// feeds all 16 vectors and both halves of the matrix, so the memory read per product is n^2/2
// numbers.
#pragma once

#include <cstddef>

namespace velk {

constexpr size_t kPanelWidth = 16;

// y += the part of b x that rows [first, last) of b's lower triangle give (b the triangle packed
// row by row, row i from 0 at i (i + 1) / 2 with entries j = 0 .. i; x and y row-major
// n x kPanelWidth). Each entry b(i, j) adds to row i
// and, mirrored, to row j, so disjoint bands need their own y, added up afterwards.
void LowerPanelProduct(const double* b, const double* x, double* y, size_t first, size_t last);

}  // namespace velk
