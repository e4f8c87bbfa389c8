/*
 * Renders a graphics scene as PNG, SVG or PDF, or onto the clipboard, picking the format from the
 * file's suffix and returning error texts rather than throwing. ExportScene writes the scene at
 * its own size plus a margin. The figure path works at a paper size instead: DrawFigure redraws
 * through the caller's FigureDrawer while it searches for a font pixel size, ExportFigure writes
 * the result, and ExportFigureWithDialog asks for settings and a file first. GroupColour,
 * GroupLegend and AddSceneLegend share one ten-colour palette, so window notes and exported
 * legends agree.
 */
#include "app/qt/scene_export.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

namespace velk {

QString ExportScene(QGraphicsScene& scene, const QString& path) {
  // The 10-unit margin keeps strokes at the edge from being clipped, and the output size follows
  // this rectangle: items spanning 300x200 give a 320x220 SVG.
  const QRectF source = scene.itemsBoundingRect().adjusted(-10, -10, 10, 10);
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "svg") {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(source.size().toSize());
    // The view box starts at the origin with the source's size, and render maps the source
    // rectangle onto it, so a scene whose items sit at negative coordinates still lands inside.
    svg.setViewBox(QRectF(QPointF(0, 0), source.size()));
    QPainter painter;
    if (!painter.begin(&svg)) return "Cannot write " + path;
    scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    painter.end();
  } else if (ext == "pdf") {
    QPdfWriter pdf(path);
    pdf.setResolution(96);
    // The page has as many points as the source has scene units, so a 320x220 rectangle becomes a
    // 320x220 pt page.
    pdf.setPageSize(QPageSize(source.size(), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) return "Cannot write " + path;
    // A null target rectangle makes render use the whole paint device, here the borderless page.
    scene.render(&painter, QRectF(), source);
    painter.end();
  } else {
    // Twice the screen's pixels, so the picture stays sharp in a document.
    QImage image((source.size() * 2).toSize(), QImage::Format_ARGB32);
    // Qt leaves the image null when it cannot allocate pixels for this size, for example with a
    // very large scene.
    if (image.isNull()) return "The picture is too large for an image; save it as SVG or PDF.";
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(image.rect()), source);
    painter.end();
    // No suffix or "png" forces PNG. Any other suffix passes nullptr, so Qt picks the format from
    // the suffix, and an unsupported one makes save fail.
    if (!image.save(path, ext == "png" || ext.isEmpty() ? "PNG" : nullptr))
      return "Cannot write " + path;
  }
  return {};
}

// Renders exactly as the PNG branch of ExportScene does. When the image cannot be allocated, it
// returns without a message and the clipboard keeps what it held.
void CopySceneToClipboard(QGraphicsScene& scene) {
  const QRectF source = scene.itemsBoundingRect().adjusted(-10, -10, 10, 10);
  QImage image((source.size() * 2).toSize(), QImage::Format_ARGB32);
  if (image.isNull()) return;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter, QRectF(image.rect()), source);
  painter.end();
  QApplication::clipboard()->setImage(image);
}

void ExportSceneWithDialog(QGraphicsScene& scene, QWidget* parent, const QString& suggested_name) {
  QString filter;
  const QString path = QFileDialog::getSaveFileName(
      parent, "Export Picture", suggested_name,
      "PNG Image (*.png);;SVG Drawing (*.svg);;PDF Document (*.pdf)", &filter);
  if (path.isEmpty()) return;
  QString target = path;
  // A suffix is added only when none was typed, so a typed ".svg" wins over the filter. With the
  // PNG filter, the name "tree" becomes "tree.png".
  if (QFileInfo(target).suffix().isEmpty())
    target += filter.startsWith("SVG") ? ".svg" : filter.startsWith("PDF") ? ".pdf" : ".png";
  const QString error = ExportScene(scene, target);
  if (!error.isEmpty()) QMessageBox::critical(parent, "Error", error);
}

QColor GroupColour(int k) {
  if (k < 0) return Qt::black;
  static const QColor palette[] = {QColor(0, 114, 178),   QColor(213, 94, 0),   QColor(0, 158, 115),
                                   QColor(204, 121, 167), QColor(86, 180, 233), QColor(230, 159, 0),
                                   QColor(120, 60, 160),  QColor(160, 40, 40),  QColor(90, 90, 90),
                                   QColor(40, 120, 40)};
  // Indices wrap round the ten colours, so group 12 gets the colour of group 2.
  return palette[k % (sizeof(palette) / sizeof(palette[0]))];
}

QString GroupLegend(const std::vector<std::string>& groups, const QString& mark) {
  QString legend;
  // Names are HTML-escaped so a "<" in a group name shows as text, but `mark` goes in unescaped.
  // The colours follow the groups' order from 0, as in GroupColour.
  for (size_t g = 0; g < groups.size(); ++g)
    legend += QString(" <span style=\"color:%1\">%2 %3</span>")
                  .arg(GroupColour(static_cast<int>(g)).name(), mark,
                       QString::fromStdString(groups[g]).toHtmlEscaped());
  return legend;
}

namespace {

// 160 mm at 300 dpi gives about 1889.8 pixels.
double Pixels(double mm, int dpi) { return mm / 25.4 * dpi; }

// The scene's rectangle fitted into a box of w x h pixels, centred.
QRectF Fitted(const QRectF& source, double w, double h) {
  // The smaller ratio keeps the aspect ratio: a 400x100 source in a 1000x1000 box scales by 2.5 to
  // 1000x250, placed at y 375.
  const double scale = std::min(w / source.width(), h / source.height());
  const QSizeF size = source.size() * scale;
  return QRectF(QPointF((w - size.width()) / 2, (h - size.height()) / 2), size);
}

QRectF Drawn(QGraphicsScene& scene) { return scene.itemsBoundingRect().adjusted(-8, -8, 8, 8); }

}  // namespace

void DrawFigure(const FigureDrawer& draw, const FigureSettings& s, QGraphicsScene& scene,
                QRectF* source, QRectF* target) {
  const double w = Pixels(s.width_mm, s.dpi), h = Pixels(s.height_mm, s.dpi);
  // 9 pt at 300 dpi wants text 37.5 pixels tall.
  const double wanted = s.font_pt / 72.0 * s.dpi;  // text height on paper, in output pixels
  // The drawing's size depends on its font, and the text's size on paper on the fitting; the
  // size on paper grows with the font. The font is the smallest that gives the size asked for;
  // when none does (the rows of a tall tree), the one whose drawing fills the box best.
  double filled = 0;  // share of the box the drawing covers
  // Clears and redraws the whole scene at one font pixel size and returns that size after fitting.
  // As a side effect, it leaves `filled` set for the drawing just made.
  auto on_paper = [&](int pixel_size) {
    scene.clear();
    QFont font;
    font.setPixelSize(pixel_size);
    draw(scene, font);
    const QRectF r = Drawn(scene);
    const QRectF fit = Fitted(r, w, h);
    filled = fit.width() * fit.height() / (w * h);
    // A 1000-unit-wide drawing fitted into 500 pixels turns a 20-pixel font into 10 pixels on
    // paper.
    return pixel_size * fit.width() / r.width();
  };
  constexpr int kLargest = 600;
  int chosen = 1;
  // The binary search below needs on_paper to grow with the font, so it runs only when the largest
  // font reaches the target.
  if (on_paper(kLargest) >= wanted) {
    int lo = 1, hi = kLargest;
    if (on_paper(lo) >= wanted) hi = lo;
    // While searching, on_paper(hi) reaches the target and on_paper(lo) does not, so the loop ends
    // with hi as the smallest size that reaches it.
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (on_paper(mid) >= wanted ? hi : lo) = mid;
    }
    // The nearer of the two neighbours.
    chosen = hi;
    // For a target of 37.5, if hi gives 38.4 and hi-1 gives 37.0, the gap 0.5 is below 0.9, so
    // hi-1 is chosen.
    if (hi > 1 && wanted - on_paper(hi - 1) < on_paper(hi) - wanted) chosen = hi - 1;
  } else {
    double best = -1;
    // The step is 1 below 10 and then grows by 10%, so only a few dozen sizes up to 600 are drawn.
    for (double f = 1; f <= kLargest; f = std::max(f + 1, f * 1.1)) {
      on_paper(static_cast<int>(f));
      // A larger font must fill at least 0.1% more of the box to win, so near ties keep the
      // smaller font.
      if (filled > best + 1e-3) {
        best = filled;
        chosen = static_cast<int>(f);
      }
    }
  }
  // The search left the scene drawn at the last size it tried, so the chosen size is drawn again
  // before the rectangles are taken.
  on_paper(chosen);
  *source = Drawn(scene);
  *target = Fitted(*source, w, h);
}

QString ExportFigure(const FigureDrawer& draw, const FigureSettings& s, const QString& path) {
  // These checks come before any drawing because DrawFigure divides by the box's area.
  if (s.width_mm <= 0 || s.height_mm <= 0 || s.dpi <= 0 || s.font_pt <= 0)
    return "The size of the figure must be above zero.";
  const QString ext = QFileInfo(path).suffix().toLower();
  QGraphicsScene scene;
  QRectF source, target;
  // 160 x 120 mm at 300 dpi rounds to 1890 x 1417 pixels.
  const QSize pixels(static_cast<int>(std::lround(Pixels(s.width_mm, s.dpi))),
                     static_cast<int>(std::lround(Pixels(s.height_mm, s.dpi))));
  if (ext == "svg") {
    DrawFigure(draw, s, scene, &source, &target);
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setResolution(s.dpi);
    svg.setSize(pixels);
    // The view box is in the same pixels as DrawFigure's target, so the fitted rectangle maps onto
    // the file unchanged.
    svg.setViewBox(QRect(QPoint(0, 0), pixels));
    QPainter painter;
    if (!painter.begin(&svg)) return "Cannot write " + path;
    // The white fill gives the SVG the same background the PNG branch paints.
    painter.fillRect(QRect(QPoint(0, 0), pixels), Qt::white);
    scene.render(&painter, target, source);
    painter.end();
  } else if (ext == "pdf") {
    DrawFigure(draw, s, scene, &source, &target);
    QPdfWriter pdf(path);
    // At s.dpi, the device pixels match the pixel scale of DrawFigure's target, so the fitted
    // drawing spans the millimetre page.
    pdf.setResolution(s.dpi);
    pdf.setPageSize(QPageSize(QSizeF(s.width_mm, s.height_mm), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) return "Cannot write " + path;
    scene.render(&painter, target, source);
    painter.end();
  } else {
    DrawFigure(draw, s, scene, &source, &target);
    QImage image(pixels, QImage::Format_ARGB32);
    if (image.isNull()) return "The picture is too large for an image; save it as SVG or PDF.";
    image.fill(Qt::white);
    // 300 dpi is stored as 11811 dots per metre, which lets programs reading the PNG know its size
    // on paper.
    const int per_metre = static_cast<int>(std::lround(s.dpi / 0.0254));
    image.setDotsPerMeterX(per_metre);
    image.setDotsPerMeterY(per_metre);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, target, source);
    painter.end();
    // Any suffix other than svg or pdf, including none, is written as PNG here, unlike
    // ExportScene.
    if (!image.save(path, "PNG")) return "Cannot write " + path;
  }
  return {};
}

void ExportFigureWithDialog(const FigureDrawer& draw, QWidget* parent,
                            const QString& suggested_name) {
  // Lives for the whole process and starts from FigureSettings' defaults: 160 x 120 mm, 300 dpi, 9
  // pt.
  static FigureSettings last;  // offered again within the session
  QDialog dialog(parent);
  dialog.setObjectName("ExportFigure");
  dialog.setWindowTitle("Export Figure");
  auto* width = new QDoubleSpinBox(&dialog);
  auto* height = new QDoubleSpinBox(&dialog);
  for (QDoubleSpinBox* box : {width, height}) {
    // With a lower bound of 10 mm, the width and height from the dialog always pass ExportFigure's
    // check.
    box->setRange(10, 1000);
    box->setDecimals(1);
    box->setSuffix(" mm");
  }
  width->setObjectName("Width");
  height->setObjectName("Height");
  width->setValue(last.width_mm);
  height->setValue(last.height_mm);
  auto* dpi = new QComboBox(&dialog);
  dpi->setObjectName("Resolution");
  dpi->addItem("300 dpi", 300);
  dpi->addItem("600 dpi", 600);
  // Any stored dpi other than 600 shows as 300.
  dpi->setCurrentIndex(last.dpi == 600 ? 1 : 0);
  auto* font = new QDoubleSpinBox(&dialog);
  font->setObjectName("FontSize");
  font->setRange(4, 36);
  font->setDecimals(1);
  font->setSuffix(" pt");
  font->setValue(last.font_pt);
  auto* form = new QFormLayout(&dialog);
  form->addRow("&Width:", width);
  form->addRow("&Height:", height);
  form->addRow("&Resolution (PNG):", dpi);
  form->addRow("&Font size:", font);
  auto* note = new QLabel("SVG and PDF stay vector drawings; the resolution sets the PNG's pixels.",
                          &dialog);
  note->setWordWrap(true);
  form->addRow(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return;
  // The settings are kept as soon as OK is pressed, so they survive even if the file dialog is
  // then cancelled.
  last = {width->value(), height->value(), dpi->currentData().toInt(), font->value()};

  QString filter;
  const QString path = QFileDialog::getSaveFileName(
      parent, "Export Figure As", suggested_name,
      "PNG Image (*.png);;SVG Drawing (*.svg);;PDF Document (*.pdf)", &filter);
  if (path.isEmpty()) return;
  QString target = path;
  if (QFileInfo(target).suffix().isEmpty())
    target += filter.startsWith("SVG") ? ".svg" : filter.startsWith("PDF") ? ".pdf" : ".png";
  const QString error = ExportFigure(draw, last, target);
  if (!error.isEmpty()) QMessageBox::critical(parent, "Error", error);
}

void AddSceneLegend(QGraphicsScene& scene, const std::vector<std::string>& groups, bool dots,
                    const QFont& font) {
  // Returns without adding anything when there are no groups.
  if (groups.empty()) return;
  const QRectF drawn = scene.itemsBoundingRect();
  const QFontMetricsF metrics(font);
  const double line = std::ceil(metrics.height() * 1.3);
  const double mark = metrics.height() * 0.6;
  // The legend starts one and a half line heights to the right of everything already drawn, and at
  // the drawing's top.
  const double left = drawn.right() + metrics.height() * 1.5;
  double y = drawn.top();
  for (size_t g = 0; g < groups.size(); ++g, y += line) {
    const QColor c = GroupColour(static_cast<int>(g));
    // The mark is 0.6 of the font height and is centred in its text line, so it sits 0.2 height
    // below the line's top.
    const QRectF box(left, y + (metrics.height() - mark) / 2, mark, mark);
    QGraphicsItem* m =
        dots ? static_cast<QGraphicsItem*>(scene.addEllipse(box, QPen(c.darker(140)), QBrush(c)))
             : static_cast<QGraphicsItem*>(scene.addRect(box, QPen(c), QBrush(c)));
    // The legend items are tagged under key 0 with kLegendItem, so tools can tell the legend from
    // the drawing.
    m->setData(0, kLegendItem);
    auto* text = scene.addSimpleText(QString::fromStdString(groups[g]), font);
    text->setBrush(c);
    text->setPos(left + mark * 1.8, y);
    text->setData(0, kLegendItem);
  }
}

}  // namespace velk
