// Similarity coefficients (Jaccard, Dice, SMC, Nei-Li) in their standard, minimum and maximum
// forms under missing data, the matrix fills, the distance transforms and the text layout of a
// matrix block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "stats/pair_counts.h"
#include "stats/simmatrix.h"
#include "util/labels.h"
#include "util/reporter.h"
#include "util/threads.h"

namespace velk {

inline constexpr uint8_t kJaccard = 0;
inline constexpr uint8_t kDice = 1;
inline constexpr uint8_t kSMC = 2;
inline constexpr uint8_t kNeiLi = 3;

// How loci where one or both individuals are missing count: ignored (standard), against the
// pair (minimum) or in its favour (maximum).
enum class SimForm : uint8_t { Standard, Minimum, Maximum };

// "Jaccard", "Dice", "SMC", "NeiLi"; "Unknown" for any other setting.
std::string CoefficientName(uint8_t coefficient);

// Nei-Li distance from a Dice value s with parameter R: y = (4 s^(1/(2R)) - 1) / 3 and
// d = -1.5 ln y. Where y < 0 or y is NaN the reporter gets "Undefined NeiLi distance" and the
// result is -1. A zero distance is +0.
long double NeiLiTransform(long double dice, double r, Reporter& reporter);

// One entry straight from the nine pair counts, as the formulas read: extended-precision
// divisions of the integer sums; NaN where a denominator is 0 and no zero guard applies.
// The coefficient must be 0 ... 3.
long double CoefficientValue(uint8_t coefficient, SimForm form, const PairCounts& c, double r,
                             Reporter& reporter);

// Fills m (made for packed.IndivCount() individuals) with the coefficient in the given form,
// row by row, j <= i. A coefficient outside 0 ... 3 computes nothing and reports "VelkCore:
// Unknown coeffient 1" (standard), "... 2" (minimum) or "... 3" (maximum); the result is then
// false. `isa` chooses the popcount kernel; every kernel gives the same bits. The rows are
// shared among `threads` threads, with the same bits on any number; undefined Nei-Li entries
// are reported once each after the fill. Matrices of at least `streamed_bytes` are written
// around the caches (streamed stores): far larger than the caches, they would only push
// everything else out. The bits never depend on it (the tests stream small matrices too).
inline constexpr size_t kStreamedFillBytes = size_t{32} << 20;
bool ComputeMatrix(SimForm form, const PackedBands& packed, uint8_t coefficient, double r,
                   SimilarityMatrix& m, Reporter& reporter, KernelIsa isa = BestKernelIsa(),
                   unsigned threads = DefaultThreads(), size_t streamed_bytes = kStreamedFillBytes);

inline bool ComputeStandardMatrix(const PackedBands& packed, uint8_t coefficient, double r,
                                  SimilarityMatrix& m, Reporter& reporter,
                                  unsigned threads = DefaultThreads()) {
  return ComputeMatrix(SimForm::Standard, packed, coefficient, r, m, reporter, BestKernelIsa(),
                       threads);
}
inline bool ComputeMinimumMatrix(const PackedBands& packed, uint8_t coefficient, double r,
                                 SimilarityMatrix& m, Reporter& reporter,
                                 unsigned threads = DefaultThreads()) {
  return ComputeMatrix(SimForm::Minimum, packed, coefficient, r, m, reporter, BestKernelIsa(),
                       threads);
}
inline bool ComputeMaximumMatrix(const PackedBands& packed, uint8_t coefficient, double r,
                                 SimilarityMatrix& m, Reporter& reporter,
                                 unsigned threads = DefaultThreads()) {
  return ComputeMatrix(SimForm::Maximum, packed, coefficient, r, m, reporter, BestKernelIsa(),
                       threads);
}

// A matrix of the same size with every entry s replaced by 1 - s, or by sqrt(1 - s) (NaN where
// 1 - s < 0).
SimilarityMatrix DistanceTransform(const SimilarityMatrix& s);
SimilarityMatrix SqrtDistanceTransform(const SimilarityMatrix& s);

// The matrix block: the title, an empty line, the label line (each label in 13 characters: up
// to 12 padded, longer ones cut to 12 and a space; left out when `labels` is empty), one line
// per row of entries with 10 decimals in 11 characters each followed by a space, and an empty
// line. Lines end with CR LF. The rows are formatted on `threads` threads; the bytes are the same
// on any number.
void WriteSimilarityMatrix(std::ostream& out, const SimilarityMatrix& m, const LabelList& labels,
                           const std::string& title, unsigned threads = DefaultThreads());

}  // namespace velk
