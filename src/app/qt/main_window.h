// The main window: the menu bar built from the command table, the toolbar and keys over the same
// actions, the session's status log, recent files and dropped files, and what the desktop
// program remembers between runs.
#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "app/program.h"
#include "app/qt/desk.h"
#include "app/qt/qt_ui.h"
#include "app/views.h"

namespace velk {

class DataView;
class TreeView;
class AnalysisView;
struct MenuEntry;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Program& program);

  void ShowStatus(const std::array<std::string, 6>& lines, const std::string& added);
  void RenameMenuItem(const std::string& old_caption, const std::string& new_caption);
  void SetGroupMenu(const std::vector<std::string>& items);
  Ui& ui() { return ui_; }
  QtUi& qt_ui() { return ui_; }
  // The menu action of an item by its caption path (for tests).
  QAction* FindAction(const QString& key) const;
  // Opens or raises the window a command asked for; the windows that show the data set or the
  // analysis file are brought up to date after every command.
  void ShowView(const ViewRequest& request);
  void RefreshViews();
  DataView* data_view() const;
  TreeView* tree_view() const;
  AnalysisView* analysis_view() const;
  QToolBar* toolbar() const { return toolbar_; }
  QPlainTextEdit* status_log() const { return log_; }
  QMenu* recent_menu() const { return recent_menu_; }

  // Runs a menu command as its item would: the toolbar rests meanwhile, the title, the views and
  // the recent files follow.
  void Run(const MenuEntry& entry);
  // Loads `path` through "&Load" (its File Parameter Selection dialog follows), with `params`
  // put in that dialog first when given.
  void LoadFile(const QString& path, const QVariantMap* params = nullptr);
  // Writes the status log to `path` (CR LF lines); returns an error text, empty on success.
  QString SaveLog(const QString& path) const;

  // The remembered window places, last folder, recent files and File Parameter Selection are
  // read now and written again as they change and on closing. Only the desktop program calls
  // this: without it nothing is read or written.
  void RestoreState();
  // Forgets everything remembered and puts the defaults back ("Restore &Default Settings").
  void RestoreDefaults();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void BuildToolBar();
  void BuildRecentMenu();
  void RebuildRecentMenu();
  void AddRecent(const QString& path);
  void UpdateTitle();
  void SaveState();
  // A viewer window keeps its place between runs.
  void Remember(QWidget* window);

  Program& program_;
  QtUi ui_;
  QPlainTextEdit* log_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QMenu* group_menu_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  std::map<std::string, QAction*> actions_;  // by menu key
  std::vector<RecentFile> recent_;
  bool busy_ = false;
  bool remembering_ = false;
  std::string last_status_;
  // What the title names: the file the data set came from (or was last saved to), and how
  // many changes it had then.
  std::string shown_file_;
  size_t clean_changes_ = 0;
  QPointer<DataView> data_view_;
  QPointer<TreeView> tree_view_;
  QPointer<AnalysisView> analysis_view_;
};

}  // namespace velk
