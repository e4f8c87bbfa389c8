/*
 * A top-level window that lists the trees of one tree file in a combo box and draws the chosen
 * tree into a scene shown by a zooming view. Open reads every tree's text and keeps those texts.
 * ShowTree and DrawFigure each parse the current text again, colour its leaves by the program's
 * group list and call DrawTree. ShowTree draws into the window's own scene and puts the group key
 * in a rich-text note. DrawFigure draws into a given scene and adds AddSceneLegend, for export.
 * Until Open succeeds, the combo is empty and the scene stays blank.
 */
#include "app/qt/tree_view.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/qt/desk.h"
#include "app/qt/scene_export.h"
#include "app/qt/tree_drawing.h"
#include "app/views.h"
#include "trees/newick.h"
#include "trees/tree_shape.h"
#include "util/errors.h"

namespace velk {

namespace {

// Ctrl + wheel zooms, the plain wheel scrolls.
class ZoomingView : public QGraphicsView {
 public:
  using QGraphicsView::QGraphicsView;

 protected:
  void wheelEvent(QWheelEvent* e) override {
    if (e->modifiers() & Qt::ControlModifier) {
      // With Ctrl held, each wheel notch scales by 1.25 or 0.8, and 0.8 is 1/1.25, so zooming in
      // and back out returns to the same scale.
      const double f = e->angleDelta().y() > 0 ? 1.25 : 0.8;
      scale(f, f);
      e->accept();
      return;
    }
    QGraphicsView::wheelEvent(e);
  }
};

}  // namespace

TreeView::TreeView(const Program& program, QWidget* parent)
    : QWidget(parent, Qt::Window), program_(program) {
  setObjectName("TreeView");
  trees_ = new QComboBox(this);
  trees_->setObjectName("Trees");
  trees_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* zoom_in = new QPushButton("Zoom &In", this);
  auto* zoom_out = new QPushButton("Zoom &Out", this);
  auto* fit = new QPushButton("&Fit", this);
  auto* export_button = new QPushButton("&Export...", this);
  export_button->setObjectName("Export");
  note_ = new QLabel(this);
  scene_ = new QGraphicsScene(this);
  view_ = new ZoomingView(scene_, this);
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setDragMode(QGraphicsView::ScrollHandDrag);
  view_->setBackgroundBrush(Qt::white);
  // Only what changed is repainted; a 2000-leaf tree scrolls without redrawing everything.
  view_->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);

  auto* bar = new QHBoxLayout;
  auto* label = new QLabel("&Tree:", this);
  label->setBuddy(trees_);
  bar->addWidget(label);
  bar->addWidget(trees_, 1);
  bar->addWidget(zoom_in);
  bar->addWidget(zoom_out);
  bar->addWidget(fit);
  bar->addWidget(export_button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(note_);
  layout->addWidget(view_, 1);
  resize(820, 620);
  AddCloseKeys(this);
  // Ctrl+C copies the scene as shown in the window, which has no drawn legend.
  AddCopyKey(this, [this] { CopySceneToClipboard(*scene_); });

  // Open blocks this signal while it fills the list, so each refill draws only once.
  connect(trees_, &QComboBox::currentIndexChanged, this, &TreeView::ShowTree);
  connect(zoom_in, &QPushButton::clicked, this, [this] { Zoom(1.25); });
  connect(zoom_out, &QPushButton::clicked, this, [this] { Zoom(0.8); });
  connect(fit, &QPushButton::clicked, this,
          [this] { view_->fitInView(scene_->sceneRect(), Qt::KeepAspectRatio); });
  connect(export_button, &QPushButton::clicked, this, [this] {
    QGraphicsScene probe;
    // Drawing once into a throwaway scene first means no dialog opens for an unreadable tree.
    if (!DrawFigure(probe, font())) return;
    ExportFigureWithDialog([this](QGraphicsScene& scene, const QFont& f) { DrawFigure(scene, f); },
                           this,
                           QFileInfo(path_).completeBaseName() + "_" +
                               QString::number(trees_->currentIndex() + 1) + ".png");
  });
}

void TreeView::Zoom(double factor) { view_->scale(factor, factor); }

QString TreeView::Open(const QString& path) {
  try {
    // Only IoError becomes a returned text; other exceptions pass on to the caller.
    texts_ = ReadTreeFile(path.toStdString());
  } catch (const IoError& e) {
    return QString::fromStdString(e.what());
  }
  // On a read failure, the path, the title and the listed trees all stay as they were.
  path_ = path;
  setWindowTitle("Tree File - " + QFileInfo(path).fileName());
  const QSignalBlocker block(trees_);
  trees_->clear();
  for (size_t k = 0; k < texts_.size(); ++k) {
    std::string error;
    // The tree is parsed here only to build its name, and ShowTree parses it again.
    const auto shape = ParseTreeShape(texts_[k], error);
    QString name = QString::number(k + 1) + ": ";
    if (!shape)
      name += "(unreadable)";
    else
      name += (shape->name.empty() ? QString("Tree") : QString::fromStdString(shape->name)) + " (" +
              QString::number(shape->LeafCount()) + " leaves)";
    trees_->addItem(name);
  }
  // For a file with no trees, ShowTree(0) returns at its range check and leaves the scene blank.
  ShowTree(0);
  return {};
}

void TreeView::ShowTree(int index) {
  scene_->clear();
  note_->clear();
  // Resetting the transform drops the previous tree's zoom.
  view_->resetTransform();
  if (index < 0 || static_cast<size_t>(index) >= texts_.size()) return;
  std::string error;
  const auto shape = ParseTreeShape(texts_[index], error);
  if (!shape) {
    note_->setText("This tree cannot be read: " + QString::fromStdString(error) + ".");
    return;
  }
  std::vector<std::string> labels(shape->nodes.size());
  for (size_t k = 0; k < labels.size(); ++k)
    if (shape->nodes[k].children.empty()) labels[k] = Str20(shape->nodes[k].label);
  const GroupColouring colours = ColourByGroup(program_.GroupList, labels);
  std::vector<int> groups = colours.of_label;
  for (size_t k = 0; k < labels.size(); ++k)
    if (labels[k].empty()) groups[k] = -1;
  DrawTree(*scene_, *shape, groups, font());
  QString note = shape->has_lengths ? "Branch lengths to scale." : "No branch lengths: cladogram.";
  if (!colours.groups.empty()) note += "  Groups:" + GroupLegend(colours.groups, "&#9632;");
  note_->setText(note);
  // The view shows the top-left corner, where the root and the first leaves are, rather than the
  // middle.
  view_->centerOn(scene_->sceneRect().topLeft());
}

// DrawFigure in scene_export calls this once per font size it tries, and each call parses the
// combo's current tree again.
bool TreeView::DrawFigure(QGraphicsScene& scene, const QFont& font) const {
  const int index = trees_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= texts_.size()) return false;
  std::string error;
  const auto shape = ParseTreeShape(texts_[index], error);
  if (!shape) return false;
  std::vector<std::string> labels(shape->nodes.size());
  for (size_t k = 0; k < labels.size(); ++k)
    if (shape->nodes[k].children.empty()) labels[k] = Str20(shape->nodes[k].label);
  const GroupColouring colours = ColourByGroup(program_.GroupList, labels);
  std::vector<int> groups = colours.of_label;
  for (size_t k = 0; k < labels.size(); ++k)
    if (labels[k].empty()) groups[k] = -1;
  DrawTree(scene, *shape, groups, font);
  // Passing false draws squares, matching the mark the window's note uses.
  AddSceneLegend(scene, colours.groups, false, font);
  return true;
}

}  // namespace velk
