/*
 * Makes the guide's pictures by driving a real Program and MainWindow through the menu commands of
 * a short session. ShotUi answers every dialog the way the scripted interface does, but first
 * draws the dialog into an image that the caller collects after each step. The working directory
 * is switched to a temporary folder holding a copy of the example data and is restored on every
 * return that follows. The main window, tree view and data view are drawn last, after the commands
 * have produced their results.
 */
#include "doc/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/program.h"
#include "app/qt/data_view.h"
#include "app/qt/form_dialog.h"
#include "app/qt/group_manager_dialog.h"
#include "app/qt/main_window.h"
#include "app/qt/tree_view.h"
#include "app/startup.h"

namespace velk {

namespace {

// Showing the widget and handling pending events before grabbing lets layout and painting finish
// first.
QImage Grab(QWidget& w) {
  w.show();
  QApplication::processEvents();
  return w.grab().toImage();
}

// Answers like velk-batch does (defaults: OK, the values shown), but first draws each dialog it
// is asked to show, and passes the status area on to the window.
class ShotUi : public ScriptedUi {
 public:
  explicit ShotUi(MainWindow& window) : window_(window) {}

  // The dialog is only drawn. The answer comes from ScriptedUi, and the dialog is destroyed
  // unused.
  bool ShowForm(Form& form) override {
    FormDialog dialog(form, &window_);
    last_ = Grab(dialog);
    return ScriptedUi::ShowForm(form);
  }
  void ShowGroupManager(GroupManager& manager) override {
    GroupManagerDialog dialog(manager, &window_);
    last_ = Grab(dialog);
    ScriptedUi::ShowGroupManager(manager);
  }
  void StatusChanged(const std::array<std::string, 6>& lines, const std::string& added) override {
    window_.ShowStatus(lines, added);
    ScriptedUi::StatusChanged(lines, added);
  }
  // Views go to the window alone, so the tree and data views can be drawn at the end.
  void ShowView(const ViewRequest& request) override { window_.ShowView(request); }

  // The picture of the last dialog shown; empty when none was.
  QImage TakeLast() { return std::exchange(last_, QImage()); }

 private:
  MainWindow& window_;
  QImage last_;
};

struct Step {
  std::vector<std::string> path;
  const char* file;    // the dialog's picture, or nullptr
  const char* queued;  // a file name for the command's file dialog, or nullptr
};

}  // namespace

std::map<QString, QImage> MakeScreenshots(const QString& examples_dir, QString* error) {
  std::map<QString, QImage> shots;
  QTemporaryDir work;
  const QString example = QDir(examples_dir).filePath("example.txt");
  // The commands work with relative names, so the copy and every file they write stay in the
  // temporary folder.
  if (!work.isValid() || !QFile::copy(example, QDir(work.path()).filePath("example.txt"))) {
    *error = "cannot copy " + example + " into a temporary folder";
    return {};
  }
  const QString old_cwd = QDir::currentPath();
  QDir::setCurrent(work.path());

  auto program = std::make_unique<Program>();
  MainWindow window(*program);
  window.setWindowTitle(kMainCaption);
  ShotUi ui(window);
  Startup(*program, ui);

  // The session of the getting-started chapter: load, look at the settings, cluster, view.
  const std::vector<Step> steps = {
      {{"File", "Load"}, "file_parameters.png", "example.txt"},
      {{"DataMatrix", "Group Manager"}, "group_manager.png", nullptr},
      {{"Options", "Similarity Coefficient Selection"}, "similarity_coefficient.png", nullptr},
      {{"Options", "Replicate Analysis Settings"}, "replicate_settings.png", nullptr},
      {{"Options", "MR Consensus And R-Support Settings"}, "consensus_settings.png", nullptr},
      {{"Analysis", "Standard Similarity"}, nullptr, nullptr},
      {{"Trees", "UPGMA (multifurcating)"}, nullptr, nullptr},
  };
  for (const auto& step : steps) {
    const MenuEntry* entry = FindCommand(step.path);
    // The file name is queued before the command runs so that its file dialog finds it waiting.
    if (step.queued) ui.QueueFile(std::string(step.queued));
    // A command that reported an error counts as failed even when RunCommand returned true.
    if (!entry || !RunCommand(*program, ui, *entry) || ui.error_shown()) {
      *error = QString("the command %1 > %2 did not run cleanly")
                   .arg(QString::fromStdString(step.path[0]), QString::fromStdString(step.path[1]));
      QDir::setCurrent(old_cwd);
      return {};
    }
    // TakeLast also empties the slot. A step whose command opened no dialog therefore stores a
    // null image, which the check at the end rejects.
    if (step.file) shots[step.file] = ui.TakeLast();
  }
  shots["main_window.png"] = Grab(window);
  ViewRequest tree;
  tree.kind = ViewKind::TreeFile;
  tree.path = program->settings.TreeFileName;
  window.ShowView(tree);
  // When no tree view opens, no picture is stored under that name; the null check below only
  // covers pictures that were taken.
  if (window.tree_view()) {
    window.tree_view()->resize(640, 440);
    shots["tree_view.png"] = Grab(*window.tree_view());
  }
  ViewRequest data;
  data.kind = ViewKind::DataMatrix;
  window.ShowView(data);
  if (window.data_view()) {
    window.data_view()->resize(640, 360);
    shots["data_view.png"] = Grab(*window.data_view());
  }
  QDir::setCurrent(old_cwd);
  for (const auto& [name, image] : shots) {
    if (image.isNull()) {
      *error = "no picture of " + name;
      return {};
    }
  }
  return shots;
}

}  // namespace velk
