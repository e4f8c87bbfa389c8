// velk: the desktop program.
#include <QApplication>

#include "app/program.h"
#include "app/qt/main_window.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("VELK");
  velk::Program program;
  velk::MainWindow window(program);
  // Only the desktop program remembers places, files and the File Parameter Selection.
  window.RestoreState();
  velk::Startup(program, window.ui());
  window.show();
  return app.exec();
}
