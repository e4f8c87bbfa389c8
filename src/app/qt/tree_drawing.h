// A tree drawn as a rectangular dendrogram on a graphics scene: all branches as one path, a text
// item per leaf label (coloured by group) and per support label, and a scale bar when the tree
// has branch lengths. Zoom, scrolling and export come from the scene.
#pragma once

#include <QFont>
#include <QGraphicsScene>
#include <vector>

#include "trees/tree_shape.h"

namespace velk {

// Item data keys, so tests and tools can find what an item shows.
enum TreeItemData { kItemKind = 0, kItemNode = 1, kItemAnchor = 2 };
// Values of kItemKind.
inline constexpr int kLeafLabelItem = 1;
inline constexpr int kSupportLabelItem = 2;
inline constexpr int kScaleBarItem = 3;

// Draws `tree` into an empty scene. leaf_group[k] is the colouring group of node k (-1: none);
// it may be empty. Each support label item carries its node's position as kItemAnchor.
void DrawTree(QGraphicsScene& scene, const TreeShape& tree, const std::vector<int>& leaf_group,
              const QFont& font);

// The width in pixels the branches of the deepest leaf span.
inline constexpr double kTreeWidth = 600;

}  // namespace velk
