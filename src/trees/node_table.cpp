/*
 * Stores tree nodes numbered from 1 by their position and measures a node's height along its first
 * children.
 */
#include "trees/node_table.h"

#include <utility>

namespace velk {

uint16_t NodeTable::Add(const str20& label, long double length, uint16_t parent,
                        uint16_t children) {
  TreeNode node;
  node.number = static_cast<uint16_t>(nodes_.size() + 1);
  node.label = Str20(label);
  node.length = length;
  node.parent = parent;
  node.children = children;
  nodes_.push_back(std::move(node));
  return nodes_.back().number;
}

long double NodeHeight(const NodeTable& nodes, unsigned k) {
  long double height = 0;
  // Follows the lowest-numbered child down, summing lengths. Each step scans the whole table, so
  // the cost is depth times node count.
  while (nodes[k].children > 0) {
    unsigned first = 0;
    for (unsigned j = 1; j <= nodes.Count(); ++j) {
      if (nodes[j].parent == k) {
        first = j;
        break;
      }
    }
    if (first == 0) break;  // a child count without children: nothing more below
    height += nodes[first].length;
    k = first;
  }
  return height;
}

}  // namespace velk
