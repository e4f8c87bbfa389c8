// The Ui port over real windows: Qt message boxes, file dialogs, form dialogs and a progress
// dialog. Notifications go to the main window.
#pragma once

#include <QPointer>
#include <QProgressDialog>

#include "app/ui.h"

namespace velk {

class MainWindow;

class QtUi : public Ui {
 public:
  explicit QtUi(MainWindow* window) : window_(window) {}

  Answer Message(const std::string& text, const std::string& caption, Buttons buttons) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  bool ShowForm(Form& form) override;
  void ShowGroupManager(GroupManager& manager) override;
  void StatusChanged(const std::array<std::string, 6>& lines, const std::string& added) override;
  void MenuCaptionChanged(const std::string& old_caption, const std::string& new_caption) override;
  void GroupMenuChanged(const std::vector<std::string>& items) override;
  bool Progress(uint64_t done, uint64_t total) override;
  std::string OpenDocument(const std::string& path) override;
  void ShowView(const ViewRequest& request) override;

 private:
  MainWindow* window_;
  QPointer<QProgressDialog> progress_;
};

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" -> "Text Files (*.txt);;All Files (*.*)".
QString QtFilter(const std::string& filter);

}  // namespace velk
