// Any tree line VELK writes (UPGMA trees with branch lengths, consensus trees with bare or
// angle-bracket support labels, Rx-consensus trees with "Rx~" labels) read into a node list for
// drawing, and its rectangular layout: leaves one unit apart, each inner node midway between its
// first and last child, depth from the branch lengths (or in steps when there are none).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

struct ShapeNode {
  std::string label;  // leaf label; for an inner node the support label without "<" ">"
  double length = 0;  // branch length to the parent (0 when none is written)
  bool has_length = false;
  int parent = -1;  // -1 for the root
  std::vector<int> children;
};

struct TreeShape {
  std::string name;              // the text after the root's ")" (tree name or root label)
  std::vector<ShapeNode> nodes;  // nodes[0] is the root; children follow their parents
  bool has_lengths = false;      // some branch carries a length
  size_t LeafCount() const;
};

// Reads one tree text. Blanks around tokens and a final NUL are ignored. On a malformed text
// the result is empty and `error` says where.
std::optional<TreeShape> ParseTreeShape(std::string_view text, std::string& error);

struct ShapeLayout {
  std::vector<double> x;  // distance from the root: summed lengths, or steps for a cladogram
  std::vector<double> y;  // leaves 0, 1, 2, ... from the top in the order written
  double depth = 0;       // the largest x
  bool cladogram = false;
};

// Two passes over the nodes: y bottom-up (children before parents), x top-down. Negative
// lengths (possible in distance trees) are drawn as zero so no branch turns back.
ShapeLayout LayOutShape(const TreeShape& tree);

}  // namespace velk
