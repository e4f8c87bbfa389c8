// What the pair-count kernels share with their callers: the packed layout and the quantities a
// tile of pairs can count. Kept free of the standard library's templates, because the kernels
// are compiled once per instruction set and must not leave such copies behind for the linker
// to pick in place of the portable ones.
#pragma once

#include <cstdint>

namespace velk {

// Individuals in groups of kLanes. Within a group the words are interleaved: word w of lane k
// sits at (group * words + w) * kLanes + k, so one 512-bit load reads word w of eight
// individuals. A missing cell has neither bit; so have the padding loci past the last one and
// the padding lanes past the last individual, and no quantity below ever counts them.
inline constexpr unsigned kLanes = 8;
// Rows (individuals) counted together against each column group: their words are loaded once
// per group word and the column words once per row block.
inline constexpr unsigned kTileRows = 4;

struct PackedView {
  const uint64_t* presence = nullptr;
  const uint64_t* absence = nullptr;
  uint32_t words = 0;   // words per individual: ceil(loci / 64)
  uint32_t groups = 0;  // ceil(individuals / kLanes)
};

// The two popcount sums (x, y) a similarity variant needs from a pair a, b. Every variant of the
// twelve needs just two of these, from the presence (P) and absence (A) bits alone.
enum class PairQuantities : uint8_t {
  SharedDiff,        // x = c11                   P&P';  y = c10 + c01  (P&A')|(A&P')
  MatchDiff,         // x = c11 + c00   (P&P')|(A&A');   y = c10 + c01
  SharedUnequal,     // x = c11;  y = loci where the codes differ: (P^P')|(A^A')
  MatchUnequal,      // x = c11 + c00;  y = loci where the codes differ
  EitherAbsentDiff,  // x = loci where a or b has 0: A|A';  y = c10 + c01
};

// Counts rows [row, row + rows) (rows <= kTileRows, each an individual from 0) against the
// individuals of groups [g0, g1): for row r and column c = (g - g0) * kLanes + lane the sums go
// to x[r * stride + c] and y[r * stride + c]. Columns past the last individual count nothing.
using PairKernel = void (*)(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows,
                            uint32_t g0, uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride);

// The kernels, one per instruction set (each in its own file compiled for that set).
void PairKernelGeneric(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows,
                       uint32_t g0, uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride);
void PairKernelPopcnt(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows,
                      uint32_t g0, uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride);
void PairKernelAvx2(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows, uint32_t g0,
                    uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride);
void PairKernelAvx512(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows,
                      uint32_t g0, uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride);

}  // namespace velk
