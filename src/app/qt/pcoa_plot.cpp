/*
 * The principal coordinates window: two axis combo boxes, a title field, an export button, a
 * graphics view and a line of eigenvalues. Draw does all the drawing into whatever scene and font
 * it is handed. Plot calls it with the on-screen scene and the widget's font and keeps the
 * returned frame in frame_, while the export button calls it with the export's own scene and font.
 * Changing either axis or the title redraws through Plot; point colours are worked out once, from
 * the groups and labels given at construction.
 */
#include "app/qt/pcoa_plot.h"

#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/qt/desk.h"
#include "app/qt/scene_export.h"

namespace velk {

namespace {
constexpr double kSide = 480;  // the plot's square, in pixels
constexpr double kRadius = 4;

// Round tick values (1, 2 or 5 times a power of ten apart), about five across [lo, hi].
std::vector<double> Ticks(double lo, double hi) {
  // E.g. lo 0 and hi 7 give raw 1.4 and power 1; the first factor covering 1.4 is 2, so the step
  // is 2 and the ticks are 0, 2, 4, 6.
  const double raw = (hi - lo) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // When raw lies above 5 times the power (e.g. raw 7.3, power 1), no factor covers it and the
  // step becomes 10 times the power.
  double step = power * 10;
  for (double f : {1.0, 2.0, 5.0})
    if (f * power >= raw) {
      step = f * power;
      break;
    }
  std::vector<double> ticks;
  // The tiny tolerances keep a tick that lands exactly on hi despite rounding, and snap
  // accumulated error near zero to exactly 0 so it prints as "0".
  for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step)
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  return ticks;
}

QString AxisCaption(const PcoaResult& r, int a) {
  // The axis's share of the trace, to two decimals; a zero trace shows 0. E.g. eigenvalue 3 of
  // trace 12 on axis 0 reads "Axis 1 (25.00 %)".
  const double share = r.trace != 0 ? 100 * r.eigenvalues[a] / r.trace : 0;
  return QString("Axis %1 (%2 %)").arg(a + 1).arg(share, 0, 'f', 2);
}
}  // namespace

PcoaPlot::PcoaPlot(const ViewRequest& request, const TDynFilterArray& groups, QWidget* parent)
    : QWidget(parent, Qt::Window), result_(request.pcoa), labels_(request.labels) {
  setObjectName("PcoaPlot");
  setWindowTitle(QString::fromStdString(request.title));
  // Colours are computed only here, so Draw keeps using this grouping for as long as the window is
  // open.
  colours_ = ColourByGroup(groups, labels_);
  x_axis_ = new QComboBox(this);
  x_axis_->setObjectName("XAxis");
  y_axis_ = new QComboBox(this);
  y_axis_->setObjectName("YAxis");
  for (int a = 0; a < result_->axes; ++a) {
    x_axis_->addItem(AxisCaption(*result_, a));
    y_axis_->addItem(AxisCaption(*result_, a));
  }
  title_ = new QLineEdit(this);
  title_->setObjectName("Title");
  title_->setPlaceholderText("(none)");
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
  auto* tl = new QLabel("&Title:", this);
  tl->setBuddy(title_);
  bar->addWidget(tl);
  bar->addWidget(title_, 1);
  bar->addWidget(export_button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  layout->addWidget(note_);
  resize(680, 680);
  AddCloseKeys(this);
  AddCopyKey(this, [this] { CopySceneToClipboard(*scene_); });

  QString note = "Eigenvalues:";
  for (size_t a = 0; a < result_->eigenvalues.size(); ++a)
    note += QString(" %1").arg(result_->eigenvalues[a], 0, 'g', 5);
  // "at most" marks a smallest eigenvalue that is only a bound, not an exact value.
  note += QString(result_->smallest_exact ? ".  Smallest: %1" : ".  Smallest: at most %1")
              .arg(result_->smallest, 0, 'g', 5);
  // A smallest eigenvalue counts as negative only below -1e-9 times the trace's size, so rounding
  // noise near zero is not reported.
  if (result_->smallest < -1e-9 * std::abs(result_->trace))
    note += " (negative: the distances are not Euclidean)";
  note += ".";
  note_->setText(note);

  // replot reads both combo indices at call time, so one lambda serves the axis and title signals
  // alike.
  auto replot = [this] { Plot(x_axis_->currentIndex(), y_axis_->currentIndex()); };
  connect(x_axis_, &QComboBox::currentIndexChanged, this, replot);
  connect(y_axis_, &QComboBox::currentIndexChanged, this, replot);
  connect(title_, &QLineEdit::textChanged, this, replot);
  connect(export_button, &QPushButton::clicked, this, [this] {
    const int x = x_axis_->currentIndex(), y = y_axis_->currentIndex();
    // The axes are captured by value when the button is clicked, so the export draws the pair
    // shown at that moment.
    ExportFigureWithDialog(
        [this, x, y](QGraphicsScene& scene, const QFont& font) { Draw(scene, x, y, font); }, this,
        "pcoa.png");
  });
  {
    // The blocker keeps the move of the vertical combo to axis 2 from replotting; the one Plot
    // call below draws the starting pair.
    const QSignalBlocker bx(x_axis_), by(y_axis_);
    if (result_->axes > 1) y_axis_->setCurrentIndex(1);
  }
  // With a single axis both combos stay at 0 and that axis is plotted against itself.
  Plot(0, result_->axes > 1 ? 1 : 0);
}

void PcoaPlot::Plot(int x, int y) {
  scene_->clear();
  frame_ = Draw(*scene_, x, y, font());
  scene_->setSceneRect(scene_->itemsBoundingRect().adjusted(-10, -10, 10, 10));
}

QRectF PcoaPlot::Draw(QGraphicsScene& scene, int x, int y, const QFont& font) const {
  const PcoaResult& r = *result_;
  // An out-of-range axis, such as -1 from an empty combo, draws nothing and returns an empty
  // frame.
  if (x < 0 || y < 0 || x >= r.axes || y >= r.axes) return {};
  // Starting the bounds at 0 keeps the origin inside the plotted range, whatever the coordinates.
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
  const QFontMetricsF metrics(font);
  // Ticks, labels and captions are spaced by 0.4 of the font's line height, so the layout scales
  // with the font Draw is given.
  const double gap = metrics.height() * 0.4;
  const QRectF frame(60, 20, kSide, kSide);
  auto sx = [&](double v) { return frame.left() + (v - lo_x) / (hi_x - lo_x) * kSide; };
  auto sy = [&](double v) { return frame.bottom() - (v - lo_y) / (hi_y - lo_y) * kSide; };

  // With a pixel-sized font, lines thicken by one pixel per 12 font pixels with a minimum of 1,
  // e.g. a 36 px font gives 3 px lines; a point-sized font keeps 1 px lines.
  const double line = font.pixelSize() > 0 ? std::max(1.0, font.pixelSize() / 12.0) : 1.0;
  scene.addRect(frame, QPen(Qt::black, line));
  const QPen zero(QColor(180, 180, 180), 1, Qt::DashLine);
  if (lo_x < 0 && hi_x > 0) scene.addLine(sx(0), frame.top(), sx(0), frame.bottom(), zero);
  if (lo_y < 0 && hi_y > 0) scene.addLine(frame.left(), sy(0), frame.right(), sy(0), zero);

  // Ticks outside the frame with their values.
  const double tick = gap;
  // Only the y tick labels feed widest, so the rotated y caption can be placed clear of the widest
  // of them.
  double widest = 0;
  for (double v : Ticks(lo_x, hi_x)) {
    scene.addLine(sx(v), frame.bottom(), sx(v), frame.bottom() + tick, QPen(Qt::black, line));
    auto* t = scene.addSimpleText(QString::number(v, 'g', 4), font);
    t->setPos(sx(v) - t->boundingRect().width() / 2, frame.bottom() + tick + gap / 2);
    // Tick labels, and the title below, are tagged under item data key 0.
    t->setData(0, kTickLabelItem);
  }
  for (double v : Ticks(lo_y, hi_y)) {
    scene.addLine(frame.left() - tick, sy(v), frame.left(), sy(v), QPen(Qt::black, line));
    auto* t = scene.addSimpleText(QString::number(v, 'g', 4), font);
    widest = std::max(widest, t->boundingRect().width());
    t->setPos(frame.left() - tick - gap / 2 - t->boundingRect().width(),
              sy(v) - t->boundingRect().height() / 2);
    t->setData(0, kTickLabelItem);
  }
  auto* xt = scene.addSimpleText(AxisCaption(r, x), font);
  xt->setPos(frame.center().x() - xt->boundingRect().width() / 2,
             frame.bottom() + tick + gap + metrics.height() + gap);
  auto* yt = scene.addSimpleText(AxisCaption(r, y), font);
  yt->setRotation(-90);
  // After the -90 degree rotation the caption's height runs horizontally and its width vertically,
  // so it is shifted left by its height and down by half its width to centre it beside the frame.
  yt->setPos(frame.left() - tick - gap - widest - gap - yt->boundingRect().height(),
             frame.center().y() + yt->boundingRect().width() / 2);
  if (!title_->text().trimmed().isEmpty()) {
    QFont bold = font;
    bold.setBold(true);
    // The title is 1.25 times the font in the font's own unit, e.g. a 16 px font gives a 20 px
    // title.
    if (font.pixelSize() > 0)
      bold.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * 1.25)));
    else
      bold.setPointSizeF(font.pointSizeF() * 1.25);
    auto* title = scene.addSimpleText(title_->text().trimmed(), bold);
    title->setPos(frame.center().x() - title->boundingRect().width() / 2,
                  frame.top() - gap - title->boundingRect().height());
    title->setData(0, kTitleItem);
  }

  // Dots have a radius of at least 4 and grow to a quarter of the line height with larger fonts.
  const double radius = std::max(kRadius, metrics.height() * 0.25);
  for (size_t i = 0; i < r.n; ++i) {
    // A point beyond the colouring's label list gets group -1; its tooltip falls back to its
    // 1-based number.
    const int group = i < colours_.of_label.size() ? colours_.of_label[i] : -1;
    const QColor c = GroupColour(group);
    auto* dot = scene.addEllipse(sx(r.At(i, x)) - radius, sy(r.At(i, y)) - radius, 2 * radius,
                                 2 * radius, QPen(c.darker(140)), QBrush(c));
    dot->setToolTip(i < labels_.size() ? QString::fromStdString(labels_[i])
                                       : QString::number(i + 1));
    // The point's index is stored under kPointIndexData so the item can be traced back to its
    // individual.
    dot->setData(kPointIndexData, static_cast<int>(i));
  }
  AddSceneLegend(scene, colours_.groups, true, font);
  return frame;
}

}  // namespace velk
