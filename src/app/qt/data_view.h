// The data view: the current data set as a table (individuals by loci) over a model that reads
// the cells where they live, so a 5000 x 5000 matrix opens and scrolls without a copy.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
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

class DataView : public QWidget {
  Q_OBJECT
 public:
  explicit DataView(const Program& program, QWidget* parent = nullptr);
  void Refresh();
  QTableView* table() const { return table_; }
  QLabel* summary() const { return summary_; }
  DataMatrixModel* model() const { return model_; }

 private:
  const Program& program_;
  QLabel* summary_;
  QTableView* table_;
  DataMatrixModel* model_;
};

}  // namespace velk
