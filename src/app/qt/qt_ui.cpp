#include "app/qt/qt_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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
  for (int k = 0; k + 1 < parts.size(); k += 2) out << parts[k];
  return out.join(";;");
}

Answer QtUi::Message(const std::string& text, const std::string& caption, Buttons buttons) {
  QMessageBox box(window_);
  box.setWindowTitle(Q(caption));
  box.setText(Q(text).replace("\r\n", "\n"));
  if (caption == "Error") box.setIcon(QMessageBox::Critical);
  if (buttons == Buttons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  } else if (buttons == Buttons::OKCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::OK;
  }
}

std::optional<std::string> QtUi::FileDialog(const FileDialogRequest& request) {
  QString dir = request.initial_dir.empty() ? QDir::currentPath() : Q(request.initial_dir);
  QString start = request.initial_name.empty()
                      ? dir
                      : (QFileInfo(Q(request.initial_name)).isAbsolute()
                             ? Q(request.initial_name)
                             : dir + "/" + Q(request.initial_name));
  QFileDialog::Options options;
  if (!request.overwrite_prompt) options |= QFileDialog::DontConfirmOverwrite;
  QString result =
      request.save
          ? QFileDialog::getSaveFileName(window_, Q(request.title), start,
                                         QtFilter(request.filter), nullptr, options)
          : QFileDialog::getOpenFileName(window_, Q(request.title), start,
                                         QtFilter(request.filter), nullptr, options);
  if (result.isEmpty()) return std::nullopt;
  if (!request.default_ext.empty() && QFileInfo(result).suffix().isEmpty())
    result += "." + Q(request.default_ext);
  return QDir::toNativeSeparators(result).toStdString();
}

bool QtUi::ShowForm(Form& form) { return ShowFormDialog(form, window_); }

void QtUi::ShowGroupManager(GroupManager& manager) {
  GroupManagerDialog dialog(manager, window_);
  dialog.exec();
}

void QtUi::StatusChanged(const std::array<std::string, 6>& lines, const std::string&) {
  window_->ShowStatus(lines);
}

void QtUi::MenuCaptionChanged(const std::string& old_caption, const std::string& new_caption) {
  window_->RenameMenuItem(old_caption, new_caption);
}

void QtUi::GroupMenuChanged(const std::vector<std::string>& items) {
  window_->SetGroupMenu(items);
}

bool QtUi::Progress(uint64_t done, uint64_t total) {
  if (!progress_) {
    progress_ = new QProgressDialog("Working...", "Cancel", 0, 1000, window_);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(500);
  }
  const int value = total ? static_cast<int>(done * 1000 / total) : 0;
  progress_->setValue(value);
  QApplication::processEvents();
  const bool cancelled = progress_->wasCanceled();
  if (done >= total || cancelled) {
    progress_->deleteLater();
    progress_ = nullptr;
  }
  return !cancelled;
}

std::string QtUi::OpenDocument(const std::string& path) {
  QFileInfo info(Q(path));
  if (!info.exists()) return "Cannot open " + path + ": No such file or directory";
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
    return "Cannot open " + path + ": no viewer is associated with this document";
  return {};
}

void QtUi::ShowView(const ViewRequest& request) { window_->ShowView(request); }

}  // namespace velk
