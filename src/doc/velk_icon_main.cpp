// velk-icon: renders the program's SVG icon as a square PNG (the build makes the 48 x 48 one that
// the freedesktop icon theme asks every application for).
//   velk-icon INPUT.svg OUTPUT.png SIZE
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  bool number = false;
  const int size = args.size() == 3 ? args[2].toInt(&number) : 0;
  if (!number || size < 1 || size > 1024) {
    std::fprintf(stderr, "usage: velk-icon INPUT.svg OUTPUT.png SIZE\n");
    return 2;
  }
  QSvgRenderer svg(args[0]);
  if (!svg.isValid()) {
    std::fprintf(stderr, "velk-icon: cannot read %s\n", qPrintable(args[0]));
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  if (!image.save(args[1], "PNG")) {
    std::fprintf(stderr, "velk-icon: cannot write %s\n", qPrintable(args[1]));
    return 1;
  }
  return 0;
}
