#include "app/qt/analysis_view.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/qt/desk.h"

namespace velk {

namespace {
// The file's lines end with CR LF and tree lines may hold a NUL; the view shows plain lines.
QString Readable(const QByteArray& bytes) {
  QByteArray b = bytes;
  b.replace("\r\n", "\n");
  b.replace('\0', "");
  return QString::fromLatin1(b);
}
}  // namespace

AnalysisView::AnalysisView(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("AnalysisView");
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("Text");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Ctrl+F: a find field above the text; Enter finds the next place, Shift+Enter the one before.
  find_ = new QLineEdit(this);
  find_->setObjectName("Find");
  find_->setPlaceholderText("Find text (Enter: next, Shift+Enter: previous)");
  find_->setClearButtonEnabled(true);
  find_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(find_);
  layout->addWidget(text_);
  resize(760, 560);
  connect(find_, &QLineEdit::returnPressed, this, [this] {
    const bool back = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    const bool found = FindText(find_->text(), back);
    find_->setStyleSheet(found || find_->text().isEmpty() ? "" : "background: #f9d6d5;");
  });
  auto* find_key = new QShortcut(QKeySequence::Find, this);
  connect(find_key, &QShortcut::activated, this, [this] {
    find_->show();
    find_->setFocus();
    find_->selectAll();
  });
  AddCloseKeys(this, [this] {
    if (!find_->isVisible()) return false;
    find_->hide();
    text_->setFocus();
    return true;
  });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Reload(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Reload(); });
}

void AnalysisView::Follow(const QString& path) {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  path_ = path;
  shown_.clear();
  text_->clear();
  setWindowTitle("Analysis File - " + QFileInfo(path).fileName());
  // The folder is watched too: a rewritten file is a new file the old watch does not see.
  watcher_.addPath(QFileInfo(path).absolutePath());
  Reload();
}

void AnalysisView::Reload() {
  QFile file(path_);
  QByteArray now;
  if (file.open(QIODevice::ReadOnly)) {
    now = file.readAll();
    if (!watcher_.files().contains(path_)) watcher_.addPath(path_);
  }
  if (now == shown_) return;
  QScrollBar* bar = text_->verticalScrollBar();
  const bool at_end = bar->value() == bar->maximum();
  if (!shown_.isEmpty() && now.startsWith(shown_)) {
    // Only what was appended is added, so a long file is not laid out again.
    QTextCursor cursor(text_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(Readable(now.mid(shown_.size())));
  } else {
    text_->setPlainText(Readable(now));
  }
  shown_ = now;
  if (at_end) bar->setValue(bar->maximum());
}

bool AnalysisView::FindText(const QString& what, bool backward) {
  if (what.isEmpty()) return false;
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (text_->find(what, flags)) return true;
  // Round past the end (or the start) once.
  QTextCursor cursor = text_->textCursor();
  cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
  text_->setTextCursor(cursor);
  return text_->find(what, flags);
}

}  // namespace velk
