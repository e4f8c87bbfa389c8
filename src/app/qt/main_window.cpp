#include "app/qt/main_window.h"

#include <QApplication>
#include <QMenuBar>
#include <map>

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
}  // namespace

MainWindow::MainWindow(Program& program) : program_(program), ui_(this) {
  setWindowTitle("VELK");
  // The status area: six one-line labels at the left edge, 16 pixels apart, the first at 16.
  auto* central = new QWidget(this);
  for (int k = 0; k < 6; ++k) {
    status_[k] = new QLabel(QString("Label%1").arg(k + 1), central);
    status_[k]->setObjectName(QString("Label%1").arg(k + 1));
    status_[k]->setGeometry(8, 16 * (k + 1), 618, 16);
  }
  setCentralWidget(central);
  resize(634, 175);
  BuildMenu();
}

void MainWindow::BuildMenu() {
  std::map<std::string, QMenu*> menus;  // key: path prefix
  for (const MenuEntry& e : MenuTable()) {
    if (e.hidden) continue;
    QMenu* parent = nullptr;
    std::string prefix;
    const size_t depth = e.separator ? e.path.size() : e.path.size() - 1;
    for (size_t k = 0; k < depth; ++k) {
      prefix += (k ? " > " : "") + e.path[k];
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
    action->setEnabled(e.handler != nullptr);
    const MenuEntry* entry = &e;
    connect(action, &QAction::triggered, this, [this, entry] {
      RunCommand(program_, ui_, *entry);
      RefreshViews();
      if (program_.exit_requested) QApplication::quit();
    });
    if (e.path.back() == "AllData") group_menu_ = parent;
    // The one key besides the menus' letters: F1 opens the user guide, as everywhere else.
    if (e.Key() == "&Help > &Help") action->setShortcut(QKeySequence(Qt::Key_F1));
  }
}

QAction* MainWindow::FindAction(const QString& key) const {
  return findChild<QAction*>(key);
}

void MainWindow::ShowStatus(const std::array<std::string, 6>& lines) {
  for (int k = 0; k < 6; ++k) status_[k]->setText(Q(lines[k]));
}

void MainWindow::RenameMenuItem(const std::string& old_caption, const std::string& new_caption) {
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
    const size_t index = k + 1;  // item n stands for group n
    connect(action, &QAction::triggered, this, [this, index] {
      geh(program_, ui_, index);
      RefreshViews();
    });
  }
}

void MainWindow::ShowView(const ViewRequest& request) {
  QWidget* shown = nullptr;
  switch (request.kind) {
    case ViewKind::DataMatrix:
      if (!data_view_) data_view_ = new DataView(program_, this);
      data_view_->Refresh();
      shown = data_view_;
      break;
    case ViewKind::AnalysisFile:
      if (!analysis_view_) analysis_view_ = new AnalysisView(this);
      analysis_view_->Follow(Q(request.path));
      shown = analysis_view_;
      break;
    case ViewKind::TreeFile: {
      if (!tree_view_) tree_view_ = new TreeView(program_, this);
      const QString error = tree_view_->Open(Q(request.path));
      if (!error.isEmpty()) {
        ui_.Message(error.toStdString(), "Error", Buttons::OK, std::nullopt);
        return;
      }
      shown = tree_view_;
      break;
    }
    case ViewKind::Pcoa: {
      if (!request.pcoa || request.pcoa->axes == 0) return;
      // Each analysis gets its own plot, so two can be compared side by side.
      auto* plot = new PcoaPlot(request, program_.GroupList, this);
      plot->setAttribute(Qt::WA_DeleteOnClose);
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

}  // namespace velk
