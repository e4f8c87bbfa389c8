// The in-memory form of a tree: a table of nodes numbered from 1 in creation order, each with a
// label, the length of the branch up to its parent, the parent's number (0: none) and its number
// of children. The children of a node are the nodes whose parent is its number.
#pragma once

#include <cstdint>
#include <vector>

#include "util/labels.h"

namespace velk {

// Node numbers and child counts are 16-bit: 2n - 1 nodes for n leaves must fit, and the pending
// parent marker of the neighbour-joining engine must stay above every real node number.
inline constexpr unsigned kMaxTreeIndividuals = 21845;

// Labels of the internal nodes (never written to Newick text).
inline constexpr const char* kNewNodeLabel = "internal";
inline constexpr const char* kJoinedNodeLabel = "Internal";
inline constexpr const char* kRootLabel = "last node";

struct TreeNode {
  uint16_t number = 0;     // position in its table, from 1
  str20 label;             // a leaf's name, or one of the internal labels above
  long double length = 0;  // branch from this node up to its parent
  uint16_t parent = 0;     // 0: the root, or a node not yet joined
  uint16_t children = 0;   // 0: a leaf
};

class NodeTable {
 public:
  NodeTable() = default;
  // An empty table with room for `capacity` nodes (2n for a tree of n leaves).
  explicit NodeTable(size_t capacity) { nodes_.reserve(capacity); }

  size_t Count() const { return nodes_.size(); }
  bool Empty() const { return nodes_.empty(); }
  // Node k, k from 1.
  TreeNode& operator[](unsigned k) { return nodes_[k - 1]; }
  const TreeNode& operator[](unsigned k) const { return nodes_[k - 1]; }

  // Appends a node numbered Count() + 1 and returns that number.
  uint16_t Add(const str20& label, long double length, uint16_t parent, uint16_t children);
  void Clear() { nodes_.clear(); }

  const std::vector<TreeNode>& nodes() const { return nodes_; }

 private:
  std::vector<TreeNode> nodes_;
};

// 0 for a leaf; for an internal node the sum of the lengths met walking down from node k to its
// first child (the child with the lowest number), from there to its first child, and so on to a
// leaf. The sum is accumulated top down, in the order the nodes are met.
long double NodeHeight(const NodeTable& nodes, unsigned k);

}  // namespace velk
