/*
 * Hosts the program's main window: a time-stamped session log as central widget, a menu bar and
 * toolbar built from MenuTable, a recent-files submenu, and the viewer windows that commands ask
 * for. Menu and toolbar commands go through Run, which blocks re-entry with busy_, calls
 * RunCommand with program_ and ui_, then updates the title, recent files and open views from what
 * program_.record shows of the run. The title's asterisk compares the number of recorded filters
 * with clean_changes_, the count at the last load or save. Window geometry, the last folder, file
 * parameters and recent files are read from and written to DeskSettings only after RestoreState
 * sets remembering_.
 */
#include "app/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/group_selection.h"
#include "app/menu.h"
#include "app/qt/analysis_view.h"
#include "app/qt/data_view.h"
#include "app/qt/mantel_plot.h"
#include "app/qt/pcoa_plot.h"
#include "app/qt/tree_view.h"

namespace velk {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// These keys are looked up as action object names, which BuildMenu sets from MenuEntry::Key().
constexpr const char* kLoadKey = "&File > &Load";
constexpr const char* kSaveKey = "&File > &Save DataMatrix";
// When the newest filter note is exactly this text, UpdateTitle shows the data set as unchanged.
constexpr const char* kRestoredNote = "Original data matrix restored";
// Also the size RestoreDefaults goes back to.
constexpr QSize kDefaultSize(720, 420);

// The standard keys, shown in the menus beside their items.
const std::vector<std::pair<const char*, const char*>>& Shortcuts() {
  // A function-local static, built once on first use.
  static const std::vector<std::pair<const char*, const char*>> keys = {
      {kLoadKey, "Ctrl+O"},
      {kSaveKey, "Ctrl+S"},
      {"&File > E&xit", "Ctrl+Q"},
      {"&Help > &Help", "F1"},
  };
  return keys;
}

// The toolbar: a menu key, the desktop theme's icon name (empty: none fits) and our own.
struct Tool {
  const char* key;
  const char* theme;
  const char* own;
  // Shown as the action's icon text and as its tooltip, with the shortcut appended when there is
  // one.
  const char* text;
};
const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {kLoadKey, "document-open", "load", "Load"},
      {kSaveKey, "document-save", "save", "Save"},
      {"&DataMatrix > &View Data Matrix", "x-office-spreadsheet", "data", "View Data Matrix"},
      {"&Analysis > Stan&dard Similarity", "", "similarity", "Standard Similarity"},
      {"&Trees > &UPGMA (multifurcating)", "", "upgma", "UPGMA"},
      {"&Trees > View &Tree File...", "", "tree", "View Tree File"},
      {"&Analysis > &Principal Coordinates (PCoA)", "", "pcoa", "Principal Coordinates"},
      {"&File > &View Analysis File", "text-x-generic", "analysis", "View Analysis File"},
  };
  return tools;
}

}  // namespace

// BuildMenu must run before BuildRecentMenu and BuildToolBar, since both look up the actions it
// creates.
MainWindow::MainWindow(Program& program) : program_(program), ui_(this) {
  setWindowTitle(kMainCaption);
  // The status area: every line of the session, each with its time; it grows with the window
  // and its text can be selected, copied and saved. The newest line also shows below.
  log_ = new QPlainTextEdit(this);
  log_->setObjectName("StatusLog");
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(log_, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
    // The caller owns the menu that createStandardContextMenu returns, hence the delete after
    // exec.
    QMenu* menu = log_->createStandardContextMenu();
    menu->addSeparator();
    menu->addAction("Save &Log As...", this, [this] {
      // An empty last_folder gives a QDir of the current directory.
      const QString path = QFileDialog::getSaveFileName(
          this, "Save Log As", QDir(ui_.last_folder).filePath("session.txt"),
          "Text Files (*.txt);;All Files (*)");
      if (path.isEmpty()) return;
      const QString error = SaveLog(path);
      // SaveLog returns an empty string on success and a message otherwise.
      if (!error.isEmpty()) QMessageBox::critical(this, "Error", error);
    });
    menu->exec(log_->viewport()->mapToGlobal(at));
    delete menu;
  });
  setCentralWidget(log_);
  statusBar()->setObjectName("StatusBar");
  resize(kDefaultSize);
  setAcceptDrops(true);
  BuildMenu();
  BuildRecentMenu();
  BuildToolBar();
}

// Menus are created lazily and shared by prefix. For a path {"&File", "&Load"} depth is 1: the
// "&File" menu is made once, named "&File", and "&Load" is added to it; a separator entry's whole
// path names menus, so {"&File"} adds a separator to "&File".
void MainWindow::BuildMenu() {
  std::map<std::string, QMenu*> menus;  // key: path prefix
  for (const MenuEntry& e : MenuTable()) {
    if (e.hidden) continue;
    QMenu* parent = nullptr;
    std::string prefix;
    const size_t depth = e.separator ? e.path.size() : e.path.size() - 1;
    for (size_t k = 0; k < depth; ++k) {
      prefix += (k ? " > " : "") + e.path[k];
      // A reference into the map, so assigning m stores the new menu under its prefix.
      QMenu*& m = menus[prefix];
      if (!m) {
        m = parent ? parent->addMenu(Q(e.path[k])) : menuBar()->addMenu(Q(e.path[k]));
        m->setObjectName(Q(prefix));
      }
      parent = m;
    }
    if (e.separator) {
      parent->addSeparator();
      continue;
    }
    QAction* action = parent->addAction(Q(e.path.back()));
    action->setObjectName(Q(e.Key()));
    // Entries without a handler appear greyed out, and Run ignores them too.
    action->setEnabled(e.handler != nullptr);
    const MenuEntry* entry = &e;
    // The lambda keeps a pointer into the table, so the table's entries must outlive the window.
    connect(action, &QAction::triggered, this, [this, entry] { Run(*entry); });
    // The menu holding AllData is kept so SetGroupMenu can rebuild the group items after it.
    if (e.path.back() == "AllData") group_menu_ = parent;
    actions_[e.Key()] = action;
  }
  // Applied once all actions exist; a key with no action, such as a hidden entry, is skipped.
  for (const auto& [key, keys] : Shortcuts()) {
    if (QAction* a = FindAction(key)) a->setShortcut(QKeySequence(keys));
  }
  // Put back everything the desktop program remembers: at the end of "&Options".
  if (QMenu* options = menus["&Options"]) {
    options->addSeparator();
    QAction* restore = options->addAction("Restore &Default Settings");
    restore->setObjectName("&Options > Restore &Default Settings");
    connect(restore, &QAction::triggered, this, [this] {
      QMessageBox box(QMessageBox::Question, "Restore Default Settings",
                      "Forget the window sizes and places, the last folder, the recent files and "
                      "the File Parameter Selection, and use the defaults?",
                      QMessageBox::Yes | QMessageBox::No, this);
      // No is the default so Enter alone does not erase the settings.
      box.setDefaultButton(QMessageBox::No);
      if (box.exec() == QMessageBox::Yes) RestoreDefaults();
    });
  }
}

void MainWindow::BuildToolBar() {
  toolbar_ = addToolBar("Toolbar");
  toolbar_->setObjectName("Toolbar");
  toolbar_->setMovable(false);
  toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (const Tool& t : Tools()) {
    QAction* menu_action = FindAction(t.key);
    // Tools whose menu item is hidden or absent get no button.
    if (!menu_action) continue;
    // The toolbar shares the menu item's action: one handler, one enabled state, one key.
    menu_action->setIcon(ToolIcon(t.theme, t.own));
    menu_action->setIconText(t.text);
    // Read after BuildMenu has set the shortcuts, giving tooltips like "Load (Ctrl+O)".
    const QString keys = menu_action->shortcut().toString(QKeySequence::NativeText);
    menu_action->setToolTip(keys.isEmpty() ? QString(t.text)
                                           : QString("%1 (%2)").arg(t.text, keys));
    toolbar_->addAction(menu_action);
    // Separators after Save and after View Tree File split the toolbar into groups.
    if (t.key == std::string(kSaveKey) || t.key == std::string("&Trees > View &Tree File..."))
      toolbar_->addSeparator();
  }
}

void MainWindow::BuildRecentMenu() {
  // Found by the object name BuildMenu gave the top-level menu.
  QMenu* file = findChild<QMenu*>("&File");
  QAction* load = FindAction(kLoadKey);
  if (!file || !load) return;
  recent_menu_ = new QMenu("&Recent Files", file);
  recent_menu_->setObjectName("&File > &Recent Files");
  const QList<QAction*> items = file->actions();
  const qsizetype at = items.indexOf(load);
  // The submenu goes right after &Load; when &Load is the last item, before is null and insertMenu
  // appends it at the end.
  QAction* before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
  file->insertMenu(before, recent_menu_);
  RebuildRecentMenu();
}

void MainWindow::RebuildRecentMenu() {
  if (!recent_menu_) return;
  // Later, not now: the item that asked for this may be the one being triggered.
  for (QAction* a : recent_menu_->actions()) {
    recent_menu_->removeAction(a);
    a->deleteLater();
  }
  for (size_t k = 0; k < recent_.size(); ++k) {
    // Copied by value so each lambda keeps its own path and parameters after recent_ changes.
    const RecentFile f = recent_[k];
    const QString native = QDir::toNativeSeparators(f.path);
    QAction* a = recent_menu_->addAction(
        QString("&%1 %2").arg(k + 1).arg(fontMetrics().elidedText(native, Qt::ElideMiddle, 480)));
    a->setToolTip(native);
    a->setStatusTip(native);
    connect(a, &QAction::triggered, this, [this, f] { LoadFile(f.path, &f.params); });
  }
  recent_menu_->setEnabled(!recent_.empty());
}

void MainWindow::AddRecent(const QString& path) {
  // Stores the absolute path together with the file parameters in force now, so reopening the
  // entry uses them again.
  AddRecentFile(recent_, {QFileInfo(path).absoluteFilePath(), FileParamsToMap(program_.settings)});
  RebuildRecentMenu();
  // Written at once, not only at exit, while settings are being remembered.
  if (remembering_) WriteRecentFiles(*DeskSettings(), recent_);
}

void MainWindow::Run(const MenuEntry& entry) {
  // busy_ ignores commands started while another runs, for instance from a menu opened during a
  // command's dialog.
  if (busy_ || !entry.handler) return;
  busy_ = true;
  toolbar_->setEnabled(false);
  // The answer and last_status_ are cleared so the checks below see only what this run produced.
  ui_.ForgetAnswer();
  last_status_.clear();
  const std::string file_before = program_.record.data_file;
  const size_t changes_before = program_.record.filters.size();
  RunCommand(program_, ui_, entry);
  busy_ = false;
  toolbar_->setEnabled(true);

  const QString answer = ui_.last_answer();
  const RunRecord& record = program_.record;
  // A drop in the filter count means the record started over, so the file reloaded also counts as
  // a fresh data set.
  if (record.data_file != file_before || record.filters.size() < changes_before) {
    // A new data set (or the same file again): the title names it, unchanged.
    shown_file_ = record.data_file;
    clean_changes_ = 0;
  }
  // Recorded only when a data set is loaded and the answered path is the recorded data file; a
  // cancelled open dialog leaves the answer empty.
  if (entry.Key() == kLoadKey && program_.data.DataLoaded && !answer.isEmpty() &&
      Q(record.data_file) == answer)
    AddRecent(answer);
  // A save counts as done when the last status is exactly the saving message for the chosen path.
  // The current filter count then becomes clean: saving with 3 filters sets clean_changes_ to 3,
  // so the title loses its asterisk until a fourth filter.
  if (entry.Key() == kSaveKey && !answer.isEmpty() &&
      Q(last_status_) == "Saving DataMatrix to " + answer) {
    shown_file_ = answer.toStdString();
    clean_changes_ = record.filters.size();
  }
  UpdateTitle();
  RefreshViews();
  // The settings are saved before the application quits.
  if (program_.exit_requested) {
    SaveState();
    QApplication::quit();
  }
}

void MainWindow::LoadFile(const QString& path, const QVariantMap* params) {
  const MenuEntry* load = FindCommand({"&File", "&Load"});
  // Ignored while a command runs or when the table has no &Load.
  if (busy_ || !load) return;
  // Saved parameters are put into the settings before &Load runs, so the load uses them.
  if (params) FileParamsFromMap(*params, program_.settings);
  ui_.AnswerNextOpen(QDir::toNativeSeparators(path));
  Run(*load);
  // Cleared afterwards so the preset path serves this run only.
  ui_.AnswerNextOpen({});
}

void MainWindow::UpdateTitle() {
  const RunRecord& r = program_.record;
  if (!program_.data.DataLoaded || shown_file_.empty()) {
    setWindowTitle(kMainCaption);
    return;
  }
  // Changes since the data set matched its file, unless the last one put the original back.
  const bool back_to_file =
      !r.filters.empty() && r.filters.back() == kRestoredNote && shown_file_ == r.data_file;
  // Example: shown_file_ "set.txt", 2 filters, clean_changes_ 0, last note not the restore note,
  // gives the title "set.txt* - " followed by the caption.
  const bool changed = r.filters.size() > clean_changes_ && !back_to_file;
  setWindowTitle(QFileInfo(Q(shown_file_)).fileName() + (changed ? "*" : "") + " - " +
                 kMainCaption);
}

QAction* MainWindow::FindAction(const QString& key) const { return findChild<QAction*>(key); }

void MainWindow::ShowStatus(const std::array<std::string, 6>&, const std::string& added) {
  // Kept for Run, which checks it to tell whether a save succeeded.
  last_status_ = added;
  const QString time = QTime::currentTime().toString("HH:mm:ss");
  // Every line of the message gets the same time stamp; the status bar shows the message on one
  // line with CRLF breaks turned to spaces.
  QStringList lines = Q(added).replace("\r\n", "\n").split('\n');
  for (QString& line : lines) line = time + "  " + line;
  log_->appendPlainText(lines.join('\n'));
  statusBar()->showMessage(Q(added).replace("\r\n", " "));
}

QString MainWindow::SaveLog(const QString& path) const {
  QFile file(path);
  // Truncate overwrites an existing file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "Cannot write " + path;
  QString text = log_->toPlainText();
  // Written as UTF-8 with CRLF line ends, plus a final CRLF when the log is not empty.
  text.replace('\n', "\r\n");
  file.write(text.toUtf8());
  if (!text.isEmpty()) file.write("\r\n");
  if (!file.flush()) return "Cannot write " + path;
  return {};
}

void MainWindow::RenameMenuItem(const std::string& old_caption, const std::string& new_caption) {
  // Captions are compared after StripAccel and lowercasing; only the first match is renamed, and
  // no match changes nothing.
  const QString old_plain = Q(StripAccel(old_caption)).toLower();
  for (QAction* a : findChildren<QAction*>()) {
    if (Q(StripAccel(a->text().toStdString())).toLower() == old_plain) {
      a->setText(Q(new_caption));
      return;
    }
  }
}

void MainWindow::SetGroupMenu(const std::vector<std::string>& items) {
  if (!group_menu_) return;
  const QList<QAction*> actions = group_menu_->actions();
  // The first item, AllData, stays; the group items behind it are rebuilt.
  for (int k = 1; k < actions.size(); ++k) {
    group_menu_->removeAction(actions[k]);
    actions[k]->deleteLater();
  }
  for (size_t k = 0; k < items.size(); ++k) {
    QAction* action = group_menu_->addAction(Q(items[k]));
    // Item n of items (counting from zero) selects group n + 1, with AllData before them.
    const size_t index = k + 1;  // item n stands for group n
    connect(action, &QAction::triggered, this, [this, index] {
      geh(program_, ui_, index);
      UpdateTitle();
      RefreshViews();
    });
  }
}

void MainWindow::ShowView(const ViewRequest& request) {
  QWidget* shown = nullptr;
  // The data, analysis and tree views are single windows created on first request and reused; each
  // PCoA and Mantel request makes a new window that deletes itself on close.
  switch (request.kind) {
    case ViewKind::DataMatrix:
      if (!data_view_) Remember(data_view_ = new DataView(program_, this));
      data_view_->Refresh();
      shown = data_view_;
      break;
    case ViewKind::AnalysisFile:
      if (!analysis_view_) Remember(analysis_view_ = new AnalysisView(this));
      analysis_view_->Follow(Q(request.path));
      shown = analysis_view_;
      break;
    case ViewKind::TreeFile: {
      if (!tree_view_) Remember(tree_view_ = new TreeView(program_, this));
      const QString error = tree_view_->Open(Q(request.path));
      // On an open error the message is shown and no window is raised.
      if (!error.isEmpty()) {
        ui_.Message(error.toStdString(), "Error", Buttons::OK, std::nullopt);
        return;
      }
      shown = tree_view_;
      break;
    }
    case ViewKind::Pcoa: {
      // A result without axes shows nothing.
      if (!request.pcoa || request.pcoa->axes == 0) return;
      // Each analysis gets its own plot, so two can be compared side by side.
      auto* plot = new PcoaPlot(request, program_.GroupList, this);
      plot->setAttribute(Qt::WA_DeleteOnClose);
      Remember(plot);
      shown = plot;
      break;
    }
    case ViewKind::Mantel: {
      if (!request.mantel) return;
      auto* plot = new MantelPlot(request, this);
      plot->setAttribute(Qt::WA_DeleteOnClose);
      shown = plot;
      break;
    }
  }
  shown->show();
  shown->raise();
  shown->activateWindow();
}

DataView* MainWindow::data_view() const { return data_view_; }
TreeView* MainWindow::tree_view() const { return tree_view_; }
AnalysisView* MainWindow::analysis_view() const { return analysis_view_; }

void MainWindow::RefreshViews() {
  if (data_view_) data_view_->Refresh();
  if (analysis_view_) analysis_view_->Reload();
}

// Dropping one data file on the window loads it as "&Load" does.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Accepted only while idle and only for a single local path naming an existing file; otherwise
  // the cursor refuses the drop.
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!busy_ && urls.size() == 1 && urls[0].isLocalFile() &&
      QFileInfo(urls[0].toLocalFile()).isFile())
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // The count is checked again, since the drop may arrive without an accepted enter.
  if (urls.size() != 1 || !urls[0].isLocalFile()) return;
  event->acceptProposedAction();
  // The dialogs of "&Load" open once the drag has ended, not inside it.
  const QString path = urls[0].toLocalFile();
  QTimer::singleShot(0, this, [this, path] { LoadFile(path); });
}

void MainWindow::Remember(QWidget* window) {
  if (!remembering_) return;
  auto settings = DeskSettings();
  // Geometry is kept under "Windows/" plus the window's object name, so each window type needs a
  // distinct object name.
  const QByteArray geometry = settings->value("Windows/" + window->objectName()).toByteArray();
  if (!geometry.isEmpty()) window->restoreGeometry(geometry);
  // The filter lets eventFilter save the geometry when the window closes.
  window->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Records a remembered window's geometry each time it closes, so hidden viewers keep their last
  // place.
  if (remembering_ && event->type() == QEvent::Close) {
    if (auto* w = qobject_cast<QWidget*>(watched))
      DeskSettings()->setValue("Windows/" + w->objectName(), w->saveGeometry());
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::RestoreState() {
  // Viewers created before this call have their geometry neither restored nor saved.
  remembering_ = true;
  auto settings = DeskSettings();
  const QByteArray geometry = settings->value("MainWindow/geometry").toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  ui_.last_folder = settings->value("LastFolder").toString();
  FileParamsFromMap(settings->value("FileParameters").toMap(), program_.settings);
  recent_ = ReadRecentFiles(*settings);
  RebuildRecentMenu();
}

void MainWindow::SaveState() {
  if (!remembering_) return;
  auto settings = DeskSettings();
  settings->setValue("MainWindow/geometry", saveGeometry());
  // Only visible viewers are saved here; closed ones were saved by eventFilter when they closed.
  for (QWidget* w : {static_cast<QWidget*>(data_view_), static_cast<QWidget*>(tree_view_),
                     static_cast<QWidget*>(analysis_view_)})
    if (w && w->isVisible()) settings->setValue("Windows/" + w->objectName(), w->saveGeometry());
  settings->setValue("LastFolder", ui_.last_folder);
  settings->setValue("FileParameters", FileParamsToMap(program_.settings));
  WriteRecentFiles(*settings, recent_);
}

void MainWindow::RestoreDefaults() {
  // Clears every stored key while settings are remembered; the in-memory values below are reset
  // either way.
  if (remembering_) DeskSettings()->clear();
  recent_.clear();
  RebuildRecentMenu();
  ui_.last_folder.clear();
  // Round-tripping a default Settings through the map resets only the file parameters the map
  // carries.
  FileParamsFromMap(FileParamsToMap(Settings{}), program_.settings);
  resize(kDefaultSize);
  // Centres the resized window on the screen's available area.
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Saved first, while the viewers are still visible, so their places are stored before they
  // close.
  SaveState();
  event->accept();
  // The viewer windows belong to this one; none stays open behind it.
  for (QWidget* w : findChildren<QWidget*>())
    if (w->isWindow() && w->isVisible()) w->close();
}

}  // namespace velk
