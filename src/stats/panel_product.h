// The product of a symmetric matrix, stored as its lower triangle, with a panel of 16 vectors: the
// inner step of the eigensolver of principal coordinates. One pass over the triangle feeds all 16
// vectors and both halves of the matrix, so the memory read per product is n^2/2 numbers.
#pragma once

#include <cstddef>

namespace velk {

constexpr size_t kPanelWidth = 16;

// y += the part of b x that rows [first, last) of b's lower triangle give (b row-major n x n, only
// entries (i, j <= i) read; x and y row-major n x kPanelWidth). Each entry b(i, j) adds to row i
// and, mirrored, to row j, so disjoint bands need their own y, added up afterwards.
void LowerPanelProduct(const double* b, size_t n, const double* x, double* y, size_t first,
                       size_t last);

}  // namespace velk
