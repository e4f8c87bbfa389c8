// The main window: the menu bar built from the command table and the six-line status area.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <array>
#include <memory>

#include "app/program.h"
#include "app/qt/qt_ui.h"
#include "app/views.h"

namespace velk {

class DataView;
class TreeView;
class AnalysisView;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Program& program);

  void ShowStatus(const std::array<std::string, 6>& lines);
  void RenameMenuItem(const std::string& old_caption, const std::string& new_caption);
  void SetGroupMenu(const std::vector<std::string>& items);
  Ui& ui() { return ui_; }
  // The menu action of an item by its caption path (for tests).
  QAction* FindAction(const QString& key) const;
  // Opens or raises the window a command asked for; the windows that show the data set or the
  // analysis file are brought up to date after every command.
  void ShowView(const ViewRequest& request);
  void RefreshViews();
  DataView* data_view() const;
  TreeView* tree_view() const;
  AnalysisView* analysis_view() const;

 private:
  void BuildMenu();
  Program& program_;
  QtUi ui_;
  std::array<QLabel*, 6> status_{};
  QMenu* group_menu_ = nullptr;
  QPointer<DataView> data_view_;
  QPointer<TreeView> tree_view_;
  QPointer<AnalysisView> analysis_view_;
};

}  // namespace velk
