#include "app/qt/scene_export.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace velk {

QString ExportScene(QGraphicsScene& scene, const QString& path) {
  const QRectF source = scene.itemsBoundingRect().adjusted(-10, -10, 10, 10);
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "svg") {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(source.size().toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), source.size()));
    QPainter painter;
    if (!painter.begin(&svg)) return "Cannot write " + path;
    scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    painter.end();
  } else if (ext == "pdf") {
    QPdfWriter pdf(path);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(source.size(), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) return "Cannot write " + path;
    scene.render(&painter, QRectF(), source);
    painter.end();
  } else {
    // Twice the screen's pixels, so the picture stays sharp in a document.
    QImage image((source.size() * 2).toSize(), QImage::Format_ARGB32);
    if (image.isNull()) return "The picture is too large for an image; save it as SVG or PDF.";
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(image.rect()), source);
    painter.end();
    if (!image.save(path, ext == "png" || ext.isEmpty() ? "PNG" : nullptr))
      return "Cannot write " + path;
  }
  return {};
}

void ExportSceneWithDialog(QGraphicsScene& scene, QWidget* parent, const QString& suggested_name) {
  QString filter;
  const QString path = QFileDialog::getSaveFileName(
      parent, "Export Picture", suggested_name,
      "PNG Image (*.png);;SVG Drawing (*.svg);;PDF Document (*.pdf)", &filter);
  if (path.isEmpty()) return;
  QString target = path;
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
  return palette[k % (sizeof(palette) / sizeof(palette[0]))];
}

QString GroupLegend(const std::vector<std::string>& groups, const QString& mark) {
  QString legend;
  for (size_t g = 0; g < groups.size(); ++g)
    legend += QString(" <span style=\"color:%1\">%2 %3</span>")
                  .arg(GroupColour(static_cast<int>(g)).name(), mark,
                       QString::fromStdString(groups[g]).toHtmlEscaped());
  return legend;
}

}  // namespace velk
