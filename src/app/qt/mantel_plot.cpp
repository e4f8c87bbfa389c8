/*
 * The Mantel scatter window. The constructor puts an export button above a graphics view, keeps
 * the shared plot data and draws once through Plot. Plot clears the scene and maps the pairs' x
 * and y ranges, widened by 5% on each side, onto a fixed square frame. It then adds end ticks,
 * captions, a single Points item for all pairs, the regression line and the r/p note. The export
 * button hands this same scene to ExportSceneWithDialog, and frame_ is set by Plot for frame() to
 * report.
 */
#include "app/qt/mantel_plot.h"

#include <QGraphicsItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/qt/scene_export.h"

namespace velk {

namespace {

constexpr double kSide = 480;  // the plot's square, in pixels

// Every pair as one dot, drawn by one item: a Mantel test of 2000 individuals has two million
// pairs, too many for an item each.
class Points : public QGraphicsItem {
 public:
  Points(std::vector<QPointF> points, QRectF bounds)
      : points_(std::move(points)), bounds_(bounds) {}
  QRectF boundingRect() const override { return bounds_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    // Dots get smaller and more transparent as the pair count grows so dense clouds stay readable:
    // over 20000 pairs they are 1.5 px at alpha 90, over 2000 they are 2.5 px, otherwise 4 px at
    // alpha 200.
    const double size = points_.size() > 20000 ? 1.5 : points_.size() > 2000 ? 2.5 : 4;
    QPen pen(QColor(30, 80, 160, points_.size() > 20000 ? 90 : 200), size);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->drawPoints(points_.data(), static_cast<int>(points_.size()));
  }

 private:
  std::vector<QPointF> points_;
  QRectF bounds_;
};

QString Number(long double x) {
  // A NaN value prints as "Nan"; anything else gets four decimals, e.g. 0.5 gives "0.5000".
  if (std::isnan(static_cast<double>(x))) return "Nan";
  return QString::number(static_cast<double>(x), 'f', 4);
}

}  // namespace

MantelPlot::MantelPlot(const ViewRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(request.mantel) {
  setObjectName("MantelPlot");
  setWindowTitle(QString::fromStdString(request.title));
  auto* export_button = new QPushButton("&Export...", this);
  scene_ = new QGraphicsScene(this);
  view_ = new QGraphicsView(scene_, this);
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setBackgroundBrush(Qt::white);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  bar->addWidget(export_button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  resize(680, 640);
  connect(export_button, &QPushButton::clicked, this,
          [this] { ExportSceneWithDialog(*scene_, this, "mantel.png"); });
  Plot();
}

void MantelPlot::Plot() {
  scene_->clear();
  const MantelPlotData& d = *data_;
  // With no pairs every bound stays 0, and the span floor below still gives the axes a nonzero
  // width.
  double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
  if (!d.x.empty()) {
    const auto [x0, x1] = std::minmax_element(d.x.begin(), d.x.end());
    const auto [y0, y1] = std::minmax_element(d.y.begin(), d.y.end());
    lo_x = *x0, hi_x = *x1, lo_y = *y0, hi_y = *y1;
  }
  // The 1e-12 floor keeps sx and sy from dividing by zero when all values are equal; e.g. x from 2
  // to 12 has span 10, so the axis runs from 1.5 to 12.5.
  const double span_x = std::max(hi_x - lo_x, 1e-12), span_y = std::max(hi_y - lo_y, 1e-12);
  lo_x -= span_x * 0.05;
  hi_x += span_x * 0.05;
  lo_y -= span_y * 0.05;
  hi_y += span_y * 0.05;
  frame_ = QRectF(70, 20, kSide, kSide);
  // sx sends lo_x to the frame's left edge and hi_x to its right; sy flips the axis so larger
  // values go up.
  auto sx = [&](double v) { return frame_.left() + (v - lo_x) / (hi_x - lo_x) * kSide; };
  auto sy = [&](double v) { return frame_.bottom() - (v - lo_y) / (hi_y - lo_y) * kSide; };

  scene_->addRect(frame_, QPen(Qt::black, 1));
  // Ticks at both ends of each axis.
  for (const double v : {lo_x, hi_x}) {
    auto* t = scene_->addSimpleText(QString::number(v, 'g', 4));
    t->setPos(sx(v) - t->boundingRect().width() / 2, frame_.bottom() + 4);
  }
  for (const double v : {lo_y, hi_y}) {
    auto* t = scene_->addSimpleText(QString::number(v, 'g', 4));
    t->setPos(frame_.left() - 6 - t->boundingRect().width(),
              sy(v) - t->boundingRect().height() / 2);
  }
  auto* xt = scene_->addSimpleText(QString::fromStdString(d.x_caption));
  xt->setPos(frame_.center().x() - xt->boundingRect().width() / 2, frame_.bottom() + 24);
  auto* yt = scene_->addSimpleText(QString::fromStdString(d.y_caption));
  yt->setRotation(-90);
  yt->setPos(frame_.left() - 30 - yt->boundingRect().height(),
             frame_.center().y() + yt->boundingRect().width() / 2);

  std::vector<QPointF> points;
  points.reserve(d.x.size());
  for (size_t k = 0; k < d.x.size(); ++k) points.emplace_back(sx(d.x[k]), sy(d.y[k]));
  // The bounds are padded by 3 px so the widest (4 px, round-capped) dots on the frame edge lie
  // inside the item's bounding rect and repaint fully.
  scene_->addItem(new Points(std::move(points), frame_.adjusted(-3, -3, 3, 3)));

  // The regression line, clipped to the frame.
  const double a = static_cast<double>(d.line.intercept), b = static_cast<double>(d.line.slope);
  // The line is sampled at 65 evenly spaced x values. Samples outside [lo_y, hi_y] break the path,
  // and the next sample inside starts a new piece with moveTo, so the line ends at the last sample
  // inside the frame rather than exactly on its edge.
  QPainterPath path;
  const int steps = 64;
  bool drawing = false;
  for (int k = 0; k <= steps; ++k) {
    const double x = lo_x + (hi_x - lo_x) * k / steps, y = a + b * x;
    if (y < lo_y || y > hi_y) {
      drawing = false;
      continue;
    }
    if (drawing)
      path.lineTo(sx(x), sy(y));
    else
      path.moveTo(sx(x), sy(y));
    drawing = true;
  }
  scene_->addPath(path, QPen(QColor(200, 40, 40), 2));

  QString note = "r = " + Number(d.r);
  // The p value and permutation count are shown only when permutations were run.
  if (d.permutations > 0)
    note += QString("\np = %1 (%2 permutations)").arg(Number(d.p)).arg(d.permutations);
  auto* corner = scene_->addSimpleText(note);
  const QRectF box = corner->boundingRect();
  corner->setPos(frame_.left() + 8, frame_.top() + 6);
  // A translucent white box sits between the points (default z 0) and the note text (z 2), so the
  // note stays readable over dense dots.
  scene_
      ->addRect(QRectF(frame_.left() + 4, frame_.top() + 3, box.width() + 8, box.height() + 6),
                QPen(QColor(160, 160, 160)), QBrush(QColor(255, 255, 255, 220)))
      ->setZValue(1);
  corner->setZValue(2);
  // The scene rect covers every item, including the rotated y caption and tick texts, plus a 10 px
  // margin.
  scene_->setSceneRect(scene_->itemsBoundingRect().adjusted(-10, -10, 10, 10));
}

}  // namespace velk
