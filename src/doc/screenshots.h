// Pictures of the main window and the main dialogs for the user guide, made without a screen:
// the example data set is loaded and the commands run as a person would, and every window is
// drawn into an image instead of being shown.
#pragma once

#include <QImage>
#include <QString>
#include <map>

namespace velk {

// The pictures by file name ("main_window.png", ...), as the guide's Markdown names them. The
// example data set is read from `examples_dir`; the commands write their files into a temporary
// folder. `error` tells what went wrong when the result is empty.
std::map<QString, QImage> MakeScreenshots(const QString& examples_dir, QString* error);

}  // namespace velk
