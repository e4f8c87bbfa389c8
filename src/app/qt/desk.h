// What makes the desktop program pleasant rather than what it computes: the keys every viewer
// window shares, the toolbar's icons, and what the program remembers between runs (QSettings).
// Only the desktop program uses this; velk-batch never reads these settings, so a script gives
// the same result on every machine.
#pragma once

#include <QIcon>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/program.h"

namespace velk {

// Escape and Ctrl+W close the window. Escape first asks `first` (when given), which returns true
// when it used the key itself (closing a find field).
void AddCloseKeys(QWidget* window, std::function<bool()> first = {});
// Ctrl+C in `window` runs `copy` (for windows whose widgets have nothing of their own to copy).
void AddCopyKey(QWidget* window, std::function<void()> copy);

// The desktop theme's icon `theme_name`, or else our own drawing `fallback` (a key of the
// program's icon set: "load", "save", "data", "similarity", "upgma", "tree", "pcoa", "analysis").
QIcon ToolIcon(const QString& theme_name, const QString& fallback);
// Our own drawing alone (for tests and themes without the icon).
QIcon OwnIcon(const QString& fallback);

// The desktop program's settings store.
std::unique_ptr<QSettings> DeskSettings();

// The File Parameter Selection (layout and symbols of a data file) as a map and back.
QVariantMap FileParamsToMap(const Settings& s);
void FileParamsFromMap(const QVariantMap& map, Settings& s);

// A data file loaded recently, with the File Parameter Selection it was loaded with.
struct RecentFile {
  QString path;
  QVariantMap params;
};
inline constexpr int kMaxRecentFiles = 8;
std::vector<RecentFile> ReadRecentFiles(QSettings& settings);
void WriteRecentFiles(QSettings& settings, const std::vector<RecentFile>& files);
// `file` first; an earlier entry of the same path goes; at most kMaxRecentFiles kept.
void AddRecentFile(std::vector<RecentFile>& files, const RecentFile& file);

}  // namespace velk
