// The tree viewer: the trees of one tree file by name, the chosen one drawn as a dendrogram with
// zoom, scrolling and export.
#pragma once

#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

#include "app/program.h"

namespace velk {

class TreeView : public QWidget {
  Q_OBJECT
 public:
  TreeView(const Program& program, QWidget* parent = nullptr);
  // Reads the file's trees and shows the first; returns an error text, empty on success.
  QString Open(const QString& path);
  void ShowTree(int index);
  QGraphicsScene* scene() const { return scene_; }
  QComboBox* trees() const { return trees_; }
  QGraphicsView* view() const { return view_; }
  // Draws the tree shown now into an empty scene with `font`, its group legend beside it (what
  // an export writes). False when no readable tree is shown.
  bool DrawFigure(QGraphicsScene& scene, const QFont& font) const;

 private:
  void Zoom(double factor);
  const Program& program_;
  QString path_;
  std::vector<std::string> texts_;
  QComboBox* trees_;
  QLabel* note_;
  QGraphicsScene* scene_;
  QGraphicsView* view_;
};

}  // namespace velk
