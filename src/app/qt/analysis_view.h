// The analysis output file in a read-only monospaced view that follows what commands append.
#pragma once

#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

namespace velk {

class AnalysisView : public QWidget {
  Q_OBJECT
 public:
  explicit AnalysisView(QWidget* parent = nullptr);
  // Shows `path` (it need not exist yet) and follows it.
  void Follow(const QString& path);
  // Reads what is new in the file: appended text is added at the end, anything else reloads.
  void Reload();
  QPlainTextEdit* text() const { return text_; }
  QLineEdit* find_field() const { return find_; }
  // Selects the next (or previous) place that holds `what`, round past the end; false when the
  // file has it nowhere.
  bool FindText(const QString& what, bool backward = false);

 private:
  QString path_;
  QByteArray shown_;  // the file's bytes as last read
  QPlainTextEdit* text_;
  QLineEdit* find_;
  QFileSystemWatcher watcher_;
};

}  // namespace velk
