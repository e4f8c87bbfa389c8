#include "app/qt/tree_drawing.h"

#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "app/qt/scene_export.h"

namespace velk {

namespace {

constexpr double kLeft = 20;

// The longest round length (1, 2 or 5 times a power of ten) not above a third of the depth.
double ScaleBarLength(double depth) {
  const double target = depth / 3;
  const double power = std::pow(10.0, std::floor(std::log10(target)));
  for (double f : {5.0, 2.0, 1.0})
    if (f * power <= target) return f * power;
  return power;
}

}  // namespace

void DrawTree(QGraphicsScene& scene, const TreeShape& tree, const std::vector<int>& leaf_group,
              const QFont& font) {
  const ShapeLayout layout = LayOutShape(tree);
  const QFontMetricsF metrics(font);
  const double pitch = std::ceil(metrics.height()) + 2;
  const double scale = layout.depth > 0 ? kTreeWidth / layout.depth : 0;
  const size_t n = tree.nodes.size();
  auto px = [&](size_t k) { return kLeft + layout.x[k] * scale; };
  auto py = [&](size_t k) { return pitch / 2 + layout.y[k] * pitch; };

  QPainterPath branches;
  for (size_t k = 0; k < n; ++k) {
    const auto& c = tree.nodes[k].children;
    if (c.empty()) continue;
    // One vertical line through all children, so a multifurcation shows as one.
    branches.moveTo(px(k), py(c.front()));
    branches.lineTo(px(k), py(c.back()));
    for (int child : c) {
      branches.moveTo(px(k), py(child));
      branches.lineTo(px(child), py(child));
    }
  }
  if (n > 1) {  // a short stem marks the root
    branches.moveTo(kLeft - 8, py(0));
    branches.lineTo(kLeft, py(0));
  }
  // Lines keep in step with the text, so a figure drawn with a large font keeps its branches.
  const double line = font.pixelSize() > 0 ? std::max(1.0, font.pixelSize() / 12.0) : 1.0;
  auto* path = scene.addPath(branches, QPen(Qt::black, line));
  path->setZValue(0);

  QFont small = font;
  if (font.pixelSize() > 0)  // a figure's font is sized in pixels
    small.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * 0.8))));
  else
    small.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.8 : 7);
  const QFontMetricsF small_metrics(small);
  for (size_t k = 0; k < n; ++k) {
    const ShapeNode& node = tree.nodes[k];
    if (node.children.empty()) {
      auto* text = scene.addSimpleText(QString::fromStdString(node.label), font);
      text->setPos(px(k) + 4, py(k) - metrics.height() / 2);
      const int group = k < leaf_group.size() ? leaf_group[k] : -1;
      text->setBrush(GroupColour(group));
      text->setData(kItemKind, kLeafLabelItem);
      text->setData(kItemNode, static_cast<int>(k));
    } else if (!node.label.empty()) {
      // Left of its node, just above the branch that leads to it.
      auto* text = scene.addSimpleText(QString::fromStdString(node.label), small);
      const double w = small_metrics.horizontalAdvance(text->text());
      text->setPos(px(k) - w - 2, py(k) - small_metrics.height());
      text->setBrush(QColor(120, 0, 0));
      text->setData(kItemKind, kSupportLabelItem);
      text->setData(kItemNode, static_cast<int>(k));
      text->setData(kItemAnchor, QPointF(px(k), py(k)));
    }
  }

  if (!layout.cladogram && layout.depth > 0) {
    const double length = ScaleBarLength(layout.depth);
    const double y = pitch * (tree.LeafCount() + 1);
    QPainterPath bar;
    bar.moveTo(kLeft, y);
    bar.lineTo(kLeft + length * scale, y);
    bar.moveTo(kLeft, y - 3);
    bar.lineTo(kLeft, y + 3);
    bar.moveTo(kLeft + length * scale, y - 3);
    bar.lineTo(kLeft + length * scale, y + 3);
    auto* bar_item = scene.addPath(bar, QPen(Qt::black, line));
    bar_item->setData(kItemKind, kScaleBarItem);
    auto* text = scene.addSimpleText(QString::number(length), small);
    text->setPos(kLeft + length * scale + 6, y - small_metrics.height() / 2);
    text->setData(kItemKind, kScaleBarItem);
  }
  scene.setSceneRect(scene.itemsBoundingRect().adjusted(-10, -10, 10, 10));
}

}  // namespace velk
