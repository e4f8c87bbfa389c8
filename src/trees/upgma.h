// Multifurcating UPGMA: clusters a distance matrix into a NodeTable, joining every group of
// clusters linked at the smallest distance into one node in a single step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "stats/simmatrix.h"
#include "trees/node_table.h"
#include "util/labels.h"
#include "util/reporter.h"

namespace velk {

inline constexpr const char* kShortestDistError =
    "qxTrees.UPGMA/ShortestDist: error in input matrix";
inline constexpr const char* kNothingFoundError = "FirstLinkedSet: Nothing found";
inline constexpr const char* kIllegalPairError = "Occurrences Array has illegal pair";
inline constexpr const char* kTooFewForTree = "A tree needs at least two individuals.";

// "Too many individuals for a tree (at most 21845)."
std::string TooManyForTreeMessage();

// The label of leaf i (from 1): labels[i - 1], or "OTU" + i when there is no such label.
str20 LeafLabel(const LabelList& labels, unsigned i);

// What the caller's matrix holds, which decides what a tie is.
enum class EntryKind : uint8_t {
  // Any values: a tie is equality of the long doubles.
  Measured,
  // Off the diagonal, quotients p / q of counts (0 <= p <= q <= kMaxQuotientDenominator) rounded
  // once to long double, as the similarity fills make Jaccard, Dice and SMC in every form; NaN
  // too. Every entry of the clustering is then a mean of such quotients with an exact rational
  // value, and two entries tie when those values are equal. Where two values the clustering
  // compares are further apart than rounding can take them, it compares the long doubles as
  // usual; otherwise it works out both exact values (from the quotients, found again from the
  // long doubles, and the joins made so far). An entry that is no such quotient counts with the
  // exact value of its long double.
  CountQuotients,
};
inline constexpr uint32_t kMaxQuotientDenominator = 2 * 65535;

// The working memory of UPGMA (one triangle and a few arrays of n), kept by callers that
// cluster matrix after matrix so that nothing is allocated per tree.
class UPGMAWorkspace {
 public:
  UPGMAWorkspace();
  ~UPGMAWorkspace();
  UPGMAWorkspace(const UPGMAWorkspace&) = delete;
  UPGMAWorkspace& operator=(const UPGMAWorkspace&) = delete;

  struct Impl;

 private:
  friend bool RunUPGMA(const SimilarityMatrix&, bool, NodeTable&, uint16_t, const LabelList&,
                       Reporter&, UPGMAWorkspace*, EntryKind);
  std::unique_ptr<Impl> impl_;
};

// Clusters the distances between n individuals (packed lower triangle with diagonal) into
// `nodes`, which it empties first. Leaves are labelled from `labels` (IndivLabels, or empty).
// Returns false after reporting an error; the table then holds no valid tree. The matrix is not
// changed.
//
// Ties are exact: with EntryKind::Measured every comparison with the smallest distance is
// equality on long double; with EntryKind::CountQuotients it is equality of the exact rational
// values (and so is every choice of the smallest distance). The joins, their order and every
// length are those of the step-by-step procedure (rescanning the whole matrix at every step),
// which the tests keep as the reference; lengths and means are long double arithmetic either
// way. Off-diagonal entries
// that are NaN or not below 1000 never count as a smallest distance; diagonals are never read.
//
// Cost: one working triangle plus O(n); time typically O(n^2). Rows cache their nearest earlier
// cluster; a cache is refreshed only when its neighbour was merged and the row reaches the top
// of the queue, so the cubic worst case of refreshing every row at every step is rare. With two
// threads or more (AvailableThreads), large matrices are copied on all of them and the pass
// after each join runs on two while many clusters are left; the trees do not depend on it.
bool UPGMA(const SimilarityMatrix& distances, NodeTable& nodes, uint16_t n, const LabelList& labels,
           Reporter& reporter, UPGMAWorkspace* workspace = nullptr,
           EntryKind kind = EntryKind::Measured);

// Working triangles of this many bytes of long doubles and more are kept in ten bytes an entry
// (for tests and benchmarks; unless set, or set to SIZE_MAX, 24 MB with the vector pass and
// 512 MB without). The trees are the same either way. Returns the size set before.
size_t SetUPGMAPackedBytes(size_t bytes);

// With two threads or more, the pass over the active clusters that follows each join is split
// between two of them from this many active clusters on (2048 unless set, at least 2; for tests
// and benchmarks). The trees are the same either way. Returns the number set before.
size_t SetUPGMASplitFrom(size_t active);

// Whether the pass after each join computes its means four at a time in vector lanes where the
// processor has AVX2 (on unless set; for tests and benchmarks). The trees are the same either
// way. Returns the setting before.
bool SetUPGMAVectorPass(bool on);

// The same for a matrix of similarities s, clustered as the distances 1 - s (computed into the
// working triangle, so no second matrix is made). With EntryKind::CountQuotients the
// similarities are the quotients, and the exact distances 1 - p / q.
bool UPGMAOfSimilarities(const SimilarityMatrix& similarities, NodeTable& nodes, uint16_t n,
                         const LabelList& labels, Reporter& reporter,
                         UPGMAWorkspace* workspace = nullptr, EntryKind kind = EntryKind::Measured);

// The quotient p / q (q <= kMaxQuotientDenominator, in lowest terms) whose long double is v
// bit for bit, if there is one (for tests).
bool QuotientOf(long double v, uint64_t& p, uint64_t& q);

}  // namespace velk
