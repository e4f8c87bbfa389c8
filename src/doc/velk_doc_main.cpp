// velk-doc: makes the user guide velkhelp.pdf from the chapters of docs/guide, with pictures of
// the windows drawn offscreen.
//   velk-doc OUTPUT.pdf EXAMPLES_DIR CHAPTER.md... [--pictures DIR]
#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "doc/guide_pdf.h"
#include "doc/screenshots.h"

namespace {

// The offscreen platform says which window operations it lacks (raising a window, size hints);
// that is no news in a build log. Everything else is passed on.
QtMessageHandler default_handler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support")) return;
  default_handler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  default_handler = qInstallMessageHandler(QuietHandler);
  // No screen is needed, nor wanted: the build runs this.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: velk-doc OUTPUT.pdf EXAMPLES_DIR CHAPTER.md...\n");
    return 2;
  }
  QStringList chapters;
  for (int k = 2; k < args.size(); ++k) {
    QFile file(args[k]);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "velk-doc: cannot read %s\n", qPrintable(args[k]));
      return 1;
    }
    chapters << QString::fromUtf8(file.readAll());
  }
  QString error;
  const auto images = velk::MakeScreenshots(args[1], &error);
  if (images.empty()) {
    std::fprintf(stderr, "velk-doc: %s\n", qPrintable(error));
    return 1;
  }
  if (!velk::WriteGuidePdf(chapters, images, args[0], &error)) {
    std::fprintf(stderr, "velk-doc: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
