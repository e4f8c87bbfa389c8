// The data view: the current data set as a table (individuals by loci) over a model that reads
// the cells where they live, so a 5000 x 5000 matrix opens and scrolls without a copy.
#pragma once

#include <QAbstractTableModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>

#include "app/program.h"

namespace velk {

class DataMatrixModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataMatrixModel(const Program& program, QObject* parent = nullptr)
      : QAbstractTableModel(parent), program_(program) {
    Refresh();
  }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The data set may have changed shape: every view of the model starts again.
  void Refresh();

 private:
  const Program& program_;
  int rows_ = 0;
  int columns_ = 0;
};

// The whole matrix zoomed out: loci across, individuals down, each pixel the mix of the cells it
// covers (presence dark, absence white, missing in the warning colour). At most `max_width` by
// `max_height` pixels.
QImage DataOverview(const DataSet& d, int max_width, int max_height);
// From this many loci on, the data view shows the overview above the table.
inline constexpr uint32_t kOverviewLoci = 300;

class DataView : public QWidget {
  Q_OBJECT
 public:
  explicit DataView(const Program& program, QWidget* parent = nullptr);
  void Refresh();
  QTableView* table() const { return table_; }
  QLabel* summary() const { return summary_; }
  DataMatrixModel* model() const { return model_; }
  QLineEdit* find_field() const { return find_; }
  QWidget* overview() const { return overview_; }

  // The selected cells as tab-separated text: a header line of locus names, then a line per
  // individual, its name first. Cells inside the rows and columns but not selected stay empty.
  QString SelectionText() const;
  // Copies SelectionText() to the clipboard.
  void CopySelection();
  // Selects and shows the next individual, else locus, whose name contains `text` (letter case
  // ignored), after the current cell; false when no name has it.
  bool FindName(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const Program& program_;
  void ShowContextMenu(const QPoint& at);
  QLineEdit* find_;
  QWidget* overview_;
  QLabel* summary_;
  QTableView* table_;
  DataMatrixModel* model_;
};

}  // namespace velk
