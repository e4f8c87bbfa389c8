// The Ui port over real windows: Qt message boxes, file dialogs, form dialogs and a progress
// dialog. Notifications go to the main window.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

#include "app/ui.h"

namespace velk {

class MainWindow;

class QtUi : public Ui {
 public:
  explicit QtUi(MainWindow* window) : window_(window) {}

  Answer Message(const std::string& text, const std::string& caption, Buttons buttons,
                 std::optional<Answer> safe) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  bool ShowForm(Form& form) override;
  void ShowGroupManager(GroupManager& manager) override;
  void StatusChanged(const std::array<std::string, 6>& lines, const std::string& added) override;
  void MenuCaptionChanged(const std::string& old_caption, const std::string& new_caption) override;
  void GroupMenuChanged(const std::vector<std::string>& items) override;
  bool Progress(uint64_t done, uint64_t total) override;
  std::string OpenDocument(const std::string& path) override;
  void ShowView(const ViewRequest& request) override;

  // The next open-file dialog is answered with `path` without being shown: a dropped file or a
  // recent file goes through "&Load" as a chosen one would.
  void AnswerNextOpen(const QString& path) { next_open_ = path; }
  // The path the last file dialog gave (empty after a cancel); cleared by ForgetAnswer().
  const QString& last_answer() const { return last_answer_; }
  void ForgetAnswer() { last_answer_.clear(); }
  // The folder file dialogs start in when the command names none; follows the person's choices.
  QString last_folder;

 private:
  MainWindow* window_;
  QString next_open_;
  QString last_answer_;
  QPointer<QProgressDialog> progress_;
};

// Gives the box its buttons; with a safe answer, that answer's button is both the default (Enter)
// and the escape button (Escape and the window's close control).
void SetMessageButtons(QMessageBox& box, Buttons buttons, std::optional<Answer> safe);
// Whether the desktop has a program that opens the document at `path` (on X11 and Wayland desktops
// the opener is started without waiting, so its failure would not be seen).
bool DesktopCanOpen(const QString& path);
// The answer of a box that exec() ended with `result`.
Answer MessageAnswer(int result, Buttons buttons, std::optional<Answer> safe);

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" -> "Text Files (*.txt);;All Files (*.*)".
QString QtFilter(const std::string& filter);

}  // namespace velk
