#include "app/qt/pcoa_plot.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/qt/scene_export.h"

namespace velk {

namespace {
constexpr double kSide = 480;  // the plot's square, in pixels
constexpr double kRadius = 4;

QString AxisCaption(const PcoaResult& r, int a) {
  const double share = r.trace != 0 ? 100 * r.eigenvalues[a] / r.trace : 0;
  return QString("Axis %1 (%2 %)").arg(a + 1).arg(share, 0, 'f', 2);
}
}  // namespace

PcoaPlot::PcoaPlot(const ViewRequest& request, const TDynFilterArray& groups, QWidget* parent)
    : QWidget(parent, Qt::Window), result_(request.pcoa), labels_(request.labels) {
  setObjectName("PcoaPlot");
  setWindowTitle(QString::fromStdString(request.title));
  colours_ = ColourByGroup(groups, labels_);
  x_axis_ = new QComboBox(this);
  x_axis_->setObjectName("XAxis");
  y_axis_ = new QComboBox(this);
  y_axis_->setObjectName("YAxis");
  for (int a = 0; a < result_->axes; ++a) {
    x_axis_->addItem(AxisCaption(*result_, a));
    y_axis_->addItem(AxisCaption(*result_, a));
  }
  auto* export_button = new QPushButton("&Export...", this);
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  scene_ = new QGraphicsScene(this);
  view_ = new QGraphicsView(scene_, this);
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setBackgroundBrush(Qt::white);
  view_->setMouseTracking(true);

  auto* bar = new QHBoxLayout;
  auto* xl = new QLabel("&Horizontal:", this);
  xl->setBuddy(x_axis_);
  auto* yl = new QLabel("&Vertical:", this);
  yl->setBuddy(y_axis_);
  bar->addWidget(xl);
  bar->addWidget(x_axis_);
  bar->addWidget(yl);
  bar->addWidget(y_axis_);
  bar->addStretch(1);
  bar->addWidget(export_button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  layout->addWidget(note_);
  resize(680, 680);

  QString note = "Eigenvalues:";
  for (size_t a = 0; a < result_->eigenvalues.size(); ++a)
    note += QString(" %1").arg(result_->eigenvalues[a], 0, 'g', 5);
  note += QString(result_->smallest_exact ? ".  Smallest: %1" : ".  Smallest: at most %1")
              .arg(result_->smallest, 0, 'g', 5);
  if (result_->smallest < -1e-9 * std::abs(result_->trace))
    note += " (negative: the distances are not Euclidean)";
  note += ".";
  if (!colours_.groups.empty()) note += "<br>Groups:" + GroupLegend(colours_.groups, "&#9679;");
  note_->setText(note);

  auto replot = [this] { Plot(x_axis_->currentIndex(), y_axis_->currentIndex()); };
  connect(x_axis_, &QComboBox::currentIndexChanged, this, replot);
  connect(y_axis_, &QComboBox::currentIndexChanged, this, replot);
  connect(export_button, &QPushButton::clicked, this,
          [this] { ExportSceneWithDialog(*scene_, this, "pcoa.png"); });
  {
    const QSignalBlocker bx(x_axis_), by(y_axis_);
    if (result_->axes > 1) y_axis_->setCurrentIndex(1);
  }
  Plot(0, result_->axes > 1 ? 1 : 0);
}

void PcoaPlot::Plot(int x, int y) {
  scene_->clear();
  const PcoaResult& r = *result_;
  if (x < 0 || y < 0 || x >= r.axes || y >= r.axes) return;
  double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
  for (size_t i = 0; i < r.n; ++i) {
    lo_x = std::min(lo_x, r.At(i, x));
    hi_x = std::max(hi_x, r.At(i, x));
    lo_y = std::min(lo_y, r.At(i, y));
    hi_y = std::max(hi_y, r.At(i, y));
  }
  // A margin so no point sits on the frame; a zero span (one point) still gets a width.
  const double span_x = std::max(hi_x - lo_x, 1e-12), span_y = std::max(hi_y - lo_y, 1e-12);
  lo_x -= span_x * 0.06;
  hi_x += span_x * 0.06;
  lo_y -= span_y * 0.06;
  hi_y += span_y * 0.06;
  frame_ = QRectF(60, 20, kSide, kSide);
  auto sx = [&](double v) { return frame_.left() + (v - lo_x) / (hi_x - lo_x) * kSide; };
  auto sy = [&](double v) { return frame_.bottom() - (v - lo_y) / (hi_y - lo_y) * kSide; };

  scene_->addRect(frame_, QPen(Qt::black, 1));
  const QPen zero(QColor(180, 180, 180), 1, Qt::DashLine);
  scene_->addLine(sx(0), frame_.top(), sx(0), frame_.bottom(), zero);
  scene_->addLine(frame_.left(), sy(0), frame_.right(), sy(0), zero);
  auto* xt = scene_->addSimpleText(AxisCaption(r, x));
  xt->setPos(frame_.center().x() - xt->boundingRect().width() / 2, frame_.bottom() + 8);
  auto* yt = scene_->addSimpleText(AxisCaption(r, y));
  yt->setRotation(-90);
  yt->setPos(frame_.left() - 8 - yt->boundingRect().height(),
             frame_.center().y() + yt->boundingRect().width() / 2);

  for (size_t i = 0; i < r.n; ++i) {
    const int group = i < colours_.of_label.size() ? colours_.of_label[i] : -1;
    const QColor c = GroupColour(group);
    auto* dot = scene_->addEllipse(sx(r.At(i, x)) - kRadius, sy(r.At(i, y)) - kRadius, 2 * kRadius,
                                   2 * kRadius, QPen(c.darker(140)), QBrush(c));
    dot->setToolTip(i < labels_.size() ? QString::fromStdString(labels_[i])
                                       : QString::number(i + 1));
    dot->setData(kPointIndexData, static_cast<int>(i));
  }
  scene_->setSceneRect(scene_->itemsBoundingRect().adjusted(-10, -10, 10, 10));
}

}  // namespace velk
