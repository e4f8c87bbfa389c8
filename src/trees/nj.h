// Neighbour joining, first version: joins, step by step, the two clusters that minimise the
// neighbour-joining criterion and writes the joins into a NodeTable that NewickText can write.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "stats/matrix_values.h"
#include "trees/node_table.h"
#include "util/labels.h"
#include "util/reporter.h"

namespace velk {

// Parent field of an internal node still waiting for its parent.
inline constexpr uint16_t kPendingParent = 61680;

inline constexpr const char* kJoinOTUError = "NJ JoinOTU: error in tree";
inline constexpr const char* kNoNJPairError =
    "NJ: no pair of clusters can be joined (the distances are not numbers).";

// Use: set labels, n and input; Run; read nodes.
//
// The last join (two clusters left, where the branch-length formulas divide by zero) puts both
// under the root with half their distance each, so the table has the shape UPGMA gives: node
// numbers equal to positions, the root last and the only node without a parent. Cost O(n^3).
class TDistCluster {
 public:
  TDistCluster() = default;

  // Filled by the caller.
  const std::vector<uint8_t>* data_matrix = nullptr;  // the data set's matrix; not read here
  AStr20 labels;                                      // leaf labels, index = individual - 1
  uint16_t n = 0;
  const MatrixValues* input = nullptr;  // n(n+1)/2 distances, packed lower triangle

  // The result.
  NodeTable nodes;
  int32_t node_count = 0;

  // Clusters the input into `nodes`. False after an error box; the table then holds no tree.
  bool Run(Reporter& reporter);

 private:
  long double Dist(uint32_t i, uint32_t j) const;  // current matrix, positions from 1
  uint32_t IdAt(uint32_t k) const;                 // identifier of current cluster k
  void SetUpEntryIds();
  long double Divergence(uint32_t i) const;
  void Divergences();
  bool FindPair(uint32_t& a, uint32_t& b) const;
  void BranchLengths(uint32_t a, uint32_t b, long double& la, long double& lb) const;
  bool JoinOTU(uint32_t id, long double length, uint16_t parent, Reporter& reporter);
  void NewInternalNode();
  bool Join(uint32_t a, uint32_t b, long double la, long double lb, Reporter& reporter);
  void Reduce(uint32_t a, uint32_t b);
  void LastNode();

  uint8_t first_step_ = 0;            // 2 before the first step: `current` is the input
  std::vector<long double> current_;  // the current matrix once the first step is done
  std::vector<std::pair<uint32_t, uint32_t>> entry_ids_;  // row and column identifiers
  std::vector<long double> divergences_;                  // r_i, i from 1
  uint32_t m_ = 0;
  int32_t entries_ = 0;
  int32_t id_counter_ = 0;
  std::vector<uint16_t> node_of_id_;  // identifier of an internal cluster -> its node
};

}  // namespace velk
