/*
 * The Qt side of the program's user interface. QtUi shows messages, file dialogs, forms, the group
 * manager and a progress dialog on top of the main window, and passes status, menu caption, group
 * menu and view changes on to MainWindow. SetMessageButtons and MessageAnswer translate between
 * the program's Buttons and Answer values and QMessageBox buttons and results. The file dialog
 * remembers the last folder, and a preset next_open_ can answer one open request without showing a
 * dialog. OpenDocument hands an existing file to the desktop, first checking for a default
 * application on Unix desktops other than macOS.
 */
#include "app/qt/qt_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include "app/qt/form_dialog.h"
#include "app/qt/group_manager_dialog.h"
#include "app/qt/main_window.h"

namespace velk {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QString QtFilter(const std::string& filter) {
  // Pairs of description and pattern; Qt shows the description, which names the pattern.
  QStringList parts = Q(filter).split('|');
  QStringList out;
  // E.g. "Text (*.txt)|*.txt|All (*.*)|*.*" becomes "Text (*.txt);;All (*.*)": Qt takes the
  // patterns from the parentheses in each description, and a trailing unpaired part is dropped.
  for (int k = 0; k + 1 < parts.size(); k += 2) out << parts[k];
  return out.join(";;");
}

namespace {

QMessageBox::StandardButton ButtonOf(Answer a) {
  switch (a) {
    case Answer::Yes:
      return QMessageBox::Yes;
    case Answer::No:
      return QMessageBox::No;
    case Answer::Cancel:
      return QMessageBox::Cancel;
    case Answer::OK:
      break;
  }
  // OK leaves the switch and ends here, as does any value not listed.
  return QMessageBox::Ok;
}

}  // namespace

void SetMessageButtons(QMessageBox& box, Buttons buttons, std::optional<Answer> safe) {
  if (buttons == Buttons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  } else if (buttons == Buttons::OKCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  // The safe answer becomes both the Enter default and the Escape button, but only when that
  // button is on the box; e.g. a safe Cancel with YesNo buttons is ignored.
  if (safe && box.button(ButtonOf(*safe))) {
    box.setDefaultButton(ButtonOf(*safe));
    box.setEscapeButton(box.button(ButtonOf(*safe)));
  }
}

Answer MessageAnswer(int result, Buttons buttons, std::optional<Answer> safe) {
  switch (result) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    case QMessageBox::Ok:
      return Answer::OK;
    default:
      // Closed some other way: the safe answer, else the one that declines.
      if (safe) return *safe;
      return buttons == Buttons::YesNo      ? Answer::No
             : buttons == Buttons::OKCancel ? Answer::Cancel
                                            : Answer::OK;
  }
}

Answer QtUi::Message(const std::string& text, const std::string& caption, Buttons buttons,
                     std::optional<Answer> safe) {
  QMessageBox box(window_);
  box.setWindowTitle(Q(caption));
  // CR LF line ends are shown as plain LF.
  box.setText(Q(text).replace("\r\n", "\n"));
  // Only the caption "Error" gets the critical icon.
  if (caption == "Error") box.setIcon(QMessageBox::Critical);
  SetMessageButtons(box, buttons, safe);
  return MessageAnswer(box.exec(), buttons, safe);
}

std::optional<std::string> QtUi::FileDialog(const FileDialogRequest& request) {
  last_answer_.clear();
  // A preset next_open_ answers a single open request and is then cleared; save requests always
  // show the dialog.
  if (!request.save && !next_open_.isEmpty()) {
    last_answer_ = QDir::toNativeSeparators(next_open_);
    next_open_.clear();
    return last_answer_.toStdString();
  }
  // If the remembered folder no longer exists, the dialog starts in the current directory.
  const QString start_dir =
      !last_folder.isEmpty() && QDir(last_folder).exists() ? last_folder : QDir::currentPath();
  QString dir = request.initial_dir.empty() ? start_dir : Q(request.initial_dir);
  // An absolute initial name is used as it is; a relative one is joined to the starting folder.
  QString start = request.initial_name.empty() ? dir
                                               : (QFileInfo(Q(request.initial_name)).isAbsolute()
                                                      ? Q(request.initial_name)
                                                      : dir + "/" + Q(request.initial_name));
  QFileDialog::Options options;
  if (!request.overwrite_prompt) options |= QFileDialog::DontConfirmOverwrite;
  QString result = request.save
                       ? QFileDialog::getSaveFileName(window_, Q(request.title), start,
                                                      QtFilter(request.filter), nullptr, options)
                       : QFileDialog::getOpenFileName(window_, Q(request.title), start,
                                                      QtFilter(request.filter), nullptr, options);
  if (result.isEmpty()) return std::nullopt;
  // The default extension is added only when the chosen name has no suffix, e.g. with "csv" the
  // name "out" becomes "out.csv" but "out.txt" stays as it is.
  if (!request.default_ext.empty() && QFileInfo(result).suffix().isEmpty())
    result += "." + Q(request.default_ext);
  // The folder and answer are updated only when a file was chosen; a cancelled dialog leaves
  // last_answer_ empty and last_folder unchanged.
  last_folder = QFileInfo(result).absolutePath();
  last_answer_ = QDir::toNativeSeparators(result);
  return last_answer_.toStdString();
}

bool QtUi::ShowForm(Form& form) { return ShowFormDialog(form, window_); }

void QtUi::ShowGroupManager(GroupManager& manager) {
  GroupManagerDialog dialog(manager, window_);
  dialog.exec();
}

void QtUi::StatusChanged(const std::array<std::string, 6>& lines, const std::string& added) {
  window_->ShowStatus(lines, added);
}

void QtUi::MenuCaptionChanged(const std::string& old_caption, const std::string& new_caption) {
  window_->RenameMenuItem(old_caption, new_caption);
}

void QtUi::GroupMenuChanged(const std::vector<std::string>& items) { window_->SetGroupMenu(items); }

bool QtUi::Progress(uint64_t done, uint64_t total) {
  if (!progress_) {
    // The dialog is created on the first call, counts in thousandths, is window-modal and appears
    // only if the work runs longer than 500 ms.
    progress_ = new QProgressDialog("Working...", "Cancel", 0, 1000, window_);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(500);
  }
  // A zero total shows 0; otherwise e.g. 250 done of 1000 gives 250.
  const int value = total ? static_cast<int>(done * 1000 / total) : 0;
  progress_->setValue(value);
  // Processing events lets the dialog repaint and a Cancel click register while the work runs.
  QApplication::processEvents();
  const bool cancelled = progress_->wasCanceled();
  // When the work finishes or is cancelled the dialog is scheduled for deletion, so the next call
  // creates a fresh one; the return is false only when cancelled.
  if (done >= total || cancelled) {
    progress_->deleteLater();
    progress_ = nullptr;
  }
  return !cancelled;
}

bool DesktopCanOpen(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // The desktop starts its opener without waiting for it, so a missing viewer would go unseen:
  // ask first which program the desktop has for the document's type.
  QProcess query;
  query.start("xdg-mime", {"query", "filetype", path});
  // Each query waits up to 5 seconds; a timeout or a nonzero exit counts as no opener.
  if (!query.waitForFinished(5000) || query.exitCode() != 0) return false;
  const QString type = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
  if (type.isEmpty()) return false;
  query.start("xdg-mime", {"query", "default", type});
  if (!query.waitForFinished(5000) || query.exitCode() != 0) return false;
  // A nonempty default application name means something can open this file type.
  return !query.readAllStandardOutput().trimmed().isEmpty();
#else
  (void)path;
  // Elsewhere the file is assumed openable, and the result of openUrl alone decides.
  return true;
#endif
}

std::string QtUi::OpenDocument(const std::string& path) {
  QFileInfo info(Q(path));
  // An empty string means the document was handed on; otherwise the text says why not, with CR LF
  // line breaks and the path in native separators.
  if (!info.exists()) return "Cannot open " + path + ": No such file or directory";
  const std::string full = QDir::toNativeSeparators(info.absoluteFilePath()).toStdString();
  if (!DesktopCanOpen(info.absoluteFilePath()) ||
      !QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
    return "No program to open the document was found.\r\nIt is " + full +
           "\r\nOpen it with a PDF viewer.";
  return {};
}

void QtUi::ShowView(const ViewRequest& request) { window_->ShowView(request); }

}  // namespace velk
