// The rows of a matrix block as text, assembled in large buffers and formatted on several
// threads, written in their order.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "stats/simmatrix.h"

namespace velk {

// Rows first ... last - 1 (from 1) of m appended to out: per row the entries (i, 1) ... (i, i),
// each with 10 decimals in at least 11 characters and a space, then CR LF.
void AppendMatrixRows(std::string& out, const SimilarityMatrix& m, size_t first, size_t last);

// Every row of m written to out, in blocks of about block_bytes of text, `threads` blocks
// formatted at a time; the bytes do not depend on either.
void WriteMatrixRows(std::ostream& out, const SimilarityMatrix& m, unsigned threads,
                     size_t block_bytes = size_t{4} << 20);

}  // namespace velk
