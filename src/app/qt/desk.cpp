/*
 * Shared helpers for the desktop windows: close and copy shortcuts bound to a window, toolbar
 * icons taken from the desktop theme or rendered from built-in SVG drawings, and the persistent
 * settings store. The File Parameter Selection is turned into a QVariantMap and back so it can be
 * saved with each recent file; FileParamsFromMap changes only the settings the map holds. Recent
 * files are kept as a QSettings array. ReadRecentFiles loads them, AddRecentFile updates the list
 * in memory, and WriteRecentFiles writes it back whole.
 */
#include "app/qt/desk.h"

#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QSvgRenderer>
#include <map>

namespace velk {

void AddCloseKeys(QWidget* window, std::function<bool()> first) {
  // The shortcuts are children of the window, so they are deleted with it. WindowShortcut makes
  // them fire anywhere in that window and in no other.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, window, [window, first] {
    // Escape closes the window when there is no `first`, or when `first` returns false because it
    // did not use the key.
    if (!first || !first()) window->close();
  });
  auto* close = new QShortcut(QKeySequence("Ctrl+W"), window);
  close->setContext(Qt::WindowShortcut);
  // Ctrl+W closes without asking `first`, even with a find field open.
  QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
}

// Runs `copy` from anywhere in the window, with the same window-wide scope as the close keys.
void AddCopyKey(QWidget* window, std::function<void()> copy) {
  auto* shortcut = new QShortcut(QKeySequence::Copy, window);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, window, copy);
}

namespace {

// Drawn on a 24 x 24 grid in a dark slate that reads on light and dark toolbars alike.
const std::map<QString, QByteArray>& OwnDrawings() {
  // A function-local static: the map is built once on first use and shared after that. Its keys
  // are the `fallback` names that ToolIcon and OwnIcon accept.
  static const std::
      map<QString, QByteArray>
          drawings =
              {
                  {"load",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#34495e" stroke-width="1.8" stroke-linejoin="round"><path d="M3 6h6l2 2h10v11H3z" fill="#f4d03f"/><path d="M3 10h18"/></svg>)"},
                  {"save",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#34495e" stroke-width="1.8" stroke-linejoin="round"><path d="M4 4h13l3 3v13H4z" fill="#5dade2"/><rect x="7" y="4" width="9" height="5" fill="#fff"/><rect x="7" y="13" width="10" height="7" fill="#fff"/></svg>)"},
                  {"data",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke="#34495e" stroke-width="1.2"><rect x="3" y="3" width="18" height="18" fill="#fff"/><rect x="3" y="3" width="6" height="6" fill="#285aa0"/><rect x="15" y="3" width="6" height="6" fill="#285aa0"/><rect x="9" y="9" width="6" height="6" fill="#285aa0"/><rect x="3" y="15" width="6" height="6" fill="#ffc400"/><rect x="15" y="15" width="6" height="6" fill="#285aa0"/></svg>)"},
                  {"similarity",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke="#34495e" stroke-width="1.2"><rect x="3" y="3" width="6" height="6" fill="#1b4f72"/><rect x="9" y="9" width="6" height="6" fill="#1b4f72"/><rect x="15" y="15" width="6" height="6" fill="#1b4f72"/><rect x="9" y="3" width="6" height="6" fill="#5dade2"/><rect x="3" y="9" width="6" height="6" fill="#5dade2"/><rect x="15" y="3" width="6" height="6" fill="#d6eaf8"/><rect x="3" y="15" width="6" height="6" fill="#d6eaf8"/><rect x="15" y="9" width="6" height="6" fill="#aed6f1"/><rect x="9" y="15" width="6" height="6" fill="#aed6f1"/></svg>)"},
                  {"upgma",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#34495e" stroke-width="2"><path d="M2 12h5M7 6v12M7 6h6M7 18h14M13 3v6M13 3h8M13 9h8"/></svg>)"},
                  {"tree", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#34495e" stroke-width="1.8"><path d="M4 4h12l4 4v12H4z" fill="#fff"/><path d="M7 13h3M10 9v8M10 9h7M10 17h7" stroke="#117a65" stroke-width="2"/></svg>)"},
                  {"pcoa",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke="#34495e" stroke-width="1.6"><path d="M3 3v18h18" fill="none"/><circle cx="8" cy="15" r="2" fill="#0072b2"/><circle cx="11" cy="12" r="2" fill="#0072b2"/><circle cx="16" cy="8" r="2" fill="#d55e00"/><circle cx="18" cy="12" r="2" fill="#d55e00"/></svg>)"},
                  {"analysis",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#34495e" stroke-width="1.8"><path d="M5 3h10l4 4v14H5z" fill="#fff"/><path d="M8 9h8M8 13h8M8 17h5" stroke-width="1.5"/></svg>)"},
              };
  return drawings;
}

}  // namespace

QIcon OwnIcon(const QString& fallback) {
  const auto& drawings = OwnDrawings();
  const auto it = drawings.find(fallback);
  // An unknown key gives a null icon rather than an error.
  if (it == drawings.end()) return {};
  QSvgRenderer renderer(it->second);
  QIcon icon;
  // The drawing is rendered at each common icon size so QIcon can pick a sharp pixmap instead of
  // scaling one. Each pixmap starts transparent so only the drawing shows.
  for (int side : {16, 22, 24, 32, 48, 64}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // The painter must be ended before the pixmap is handed to the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QIcon ToolIcon(const QString& theme_name, const QString& fallback) {
  // An empty theme name skips the theme lookup and goes straight to the built-in drawing.
  if (!theme_name.isEmpty() && QIcon::hasThemeIcon(theme_name)) return QIcon::fromTheme(theme_name);
  return OwnIcon(fallback);
}

std::unique_ptr<QSettings> DeskSettings() {
  // An INI file in the per-user location. The caller owns the returned store, and changes are
  // written to disk at the latest when it is destroyed.
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "VELK", "velk");
}

namespace {
// A '\0' symbol, meaning no symbol, is stored as an empty string; SymbolOf reads it back as '\0'.
QString SymbolText(char c) { return c == '\0' ? QString() : QString(QChar::fromLatin1(c)); }
char SymbolOf(const QVariant& v, char fallback) {
  // A missing key keeps the current symbol, and an empty string clears it to '\0'. Otherwise the
  // first character's Latin-1 byte is used, so ';' saved as ";" comes back as ';'.
  if (!v.isValid()) return fallback;
  const QString t = v.toString();
  return t.isEmpty() ? '\0' : t.at(0).toLatin1();
}
}  // namespace

// Booleans are stored as they are; symbols are stored through SymbolText as strings of at most one
// character.
QVariantMap FileParamsToMap(const Settings& s) {
  return {{"IndivInColumns", s.IndivInColumns},
          {"IndivHeader", s.IndivHeader},
          {"LocusHeader", s.LocusHeader},
          {"DelimitedData", s.DelimitedData},
          {"IncludeGroups", s.IncludeGroups},
          {"Presence", SymbolText(s.PresenceSymbol)},
          {"Absence", SymbolText(s.AbsenceSymbol)},
          {"Ambiguity", SymbolText(s.AmbiguitySymbol)},
          {"OpenRemark", SymbolText(s.OpenRemarkSymbol)},
          {"CloseRemark", SymbolText(s.CloseRemarkSymbol)},
          {"EndOfData", SymbolText(s.EndOfDataSymbol)},
          {"AmbiguityNegative", s.AmbiguityNegative}};
}

void FileParamsFromMap(const QVariantMap& m, Settings& s) {
  // A key the map lacks (an older or edited settings file) leaves the setting as it is.
  auto flag = [&](const char* key, bool& field) {
    if (m.contains(key)) field = m.value(key).toBool();
  };
  flag("IndivInColumns", s.IndivInColumns);
  flag("IndivHeader", s.IndivHeader);
  flag("LocusHeader", s.LocusHeader);
  flag("DelimitedData", s.DelimitedData);
  flag("IncludeGroups", s.IncludeGroups);
  flag("AmbiguityNegative", s.AmbiguityNegative);
  // Symbols follow the same keep-if-missing rule through SymbolOf, because m.value of a missing
  // key is an invalid variant.
  s.PresenceSymbol = SymbolOf(m.value("Presence"), s.PresenceSymbol);
  s.AbsenceSymbol = SymbolOf(m.value("Absence"), s.AbsenceSymbol);
  s.AmbiguitySymbol = SymbolOf(m.value("Ambiguity"), s.AmbiguitySymbol);
  s.OpenRemarkSymbol = SymbolOf(m.value("OpenRemark"), s.OpenRemarkSymbol);
  s.CloseRemarkSymbol = SymbolOf(m.value("CloseRemark"), s.CloseRemarkSymbol);
  s.EndOfDataSymbol = SymbolOf(m.value("EndOfData"), s.EndOfDataSymbol);
}

std::vector<RecentFile> ReadRecentFiles(QSettings& settings) {
  std::vector<RecentFile> files;
  // beginReadArray returns the stored count. Entries past kMaxRecentFiles are ignored and entries
  // with an empty path are dropped, so the list can come back shorter than n.
  const int n = settings.beginReadArray("RecentFiles");
  for (int k = 0; k < n && k < kMaxRecentFiles; ++k) {
    settings.setArrayIndex(k);
    RecentFile f{settings.value("path").toString(), settings.value("params").toMap()};
    if (!f.path.isEmpty()) files.push_back(f);
  }
  // endArray leaves the array's group; without it, later reads and writes would land inside that
  // group.
  settings.endArray();
  return files;
}

void WriteRecentFiles(QSettings& settings, const std::vector<RecentFile>& files) {
  // Removing the whole array first clears the keys of a longer earlier list, which the new,
  // shorter list would not overwrite.
  settings.remove("RecentFiles");
  settings.beginWriteArray("RecentFiles", static_cast<int>(files.size()));
  for (size_t k = 0; k < files.size(); ++k) {
    settings.setArrayIndex(static_cast<int>(k));
    settings.setValue("path", files[k].path);
    settings.setValue("params", files[k].params);
  }
  settings.endArray();
}

void AddRecentFile(std::vector<RecentFile>& files, const RecentFile& file) {
  // An existing path moves to the front instead of appearing twice: with a, b, c, adding b again
  // gives b, a, c. A ninth entry drops the oldest one.
  std::erase_if(files, [&](const RecentFile& f) { return f.path == file.path; });
  files.insert(files.begin(), file);
  if (files.size() > static_cast<size_t>(kMaxRecentFiles)) files.resize(kMaxRecentFiles);
}

}  // namespace velk
