// The principal coordinates plot: any two axes against each other, points coloured by group,
// each point's label on hover, export like the tree viewer.
#pragma once

#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "app/views.h"

namespace velk {

// Item data key 0 of a point: the individual's index; key 1 of the frame: "frame".
inline constexpr int kPointIndexData = 0;

class PcoaPlot : public QWidget {
  Q_OBJECT
 public:
  PcoaPlot(const ViewRequest& request, const TDynFilterArray& groups, QWidget* parent = nullptr);
  // Draws axis `x` against axis `y` (from 0).
  void Plot(int x, int y);
  QGraphicsScene* scene() const { return scene_; }
  QComboBox* x_axis() const { return x_axis_; }
  QComboBox* y_axis() const { return y_axis_; }
  // The rectangle the axes enclose, in scene coordinates.
  QRectF frame() const { return frame_; }
  QLineEdit* title() const { return title_; }
  // Draws the plot of axis `x` against axis `y` into an empty scene: frame, ticks with their
  // values, axis captions, the title when one is given, the points and the group legend.
  // Returns the frame.
  QRectF Draw(QGraphicsScene& scene, int x, int y, const QFont& font) const;

 private:
  std::shared_ptr<const PcoaResult> result_;
  LabelList labels_;
  GroupColouring colours_;
  QComboBox* x_axis_;
  QComboBox* y_axis_;
  QLineEdit* title_;
  QLabel* note_;
  QGraphicsScene* scene_;
  QGraphicsView* view_;
  QRectF frame_;
};

}  // namespace velk
