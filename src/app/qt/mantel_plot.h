// The scatter plot of a Mantel test: genetic against geographic distance, one point per pair,
// the least-squares line, r and p in the corner; export like the other pictures.
#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>
#include <memory>

#include "app/views.h"

namespace velk {

class MantelPlot : public QWidget {
  Q_OBJECT
 public:
  explicit MantelPlot(const ViewRequest& request, QWidget* parent = nullptr);
  QGraphicsScene* scene() const { return scene_; }
  // The rectangle the axes enclose, in scene coordinates.
  QRectF frame() const { return frame_; }

 private:
  void Plot();

  std::shared_ptr<const MantelPlotData> data_;
  QGraphicsScene* scene_;
  QGraphicsView* view_;
  QRectF frame_;
};

}  // namespace velk
