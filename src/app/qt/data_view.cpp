#include "app/qt/data_view.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "app/views.h"

namespace velk {

namespace {
// Presence dark with light text, absence plain, missing in a warning colour: the three read
// apart at a glance even when zoomed out.
const QColor kPresentColour(40, 90, 160);
const QColor kMissingColour(255, 196, 0);
}  // namespace

int DataMatrixModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int DataMatrixModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

void DataMatrixModel::Refresh() {
  beginResetModel();
  const DataSet& d = program_.data;
  rows_ = d.DataLoaded ? d.IndivCount : 0;
  columns_ = d.DataLoaded ? d.LocusCount : 0;
  endResetModel();
}

QVariant DataMatrixModel::data(const QModelIndex& index, int role) const {
  const DataSet& d = program_.data;
  const unsigned i = index.row() + 1, l = index.column() + 1;
  // A command may have changed the data set since the last refresh; never read past it.
  if (!index.isValid() || !d.DataLoaded || i > d.IndivCount || l > d.LocusCount ||
      d.Offset(i, l) >= d.DataMatrix.size())
    return {};
  const uint8_t cell = d.CellAt(i, l);
  switch (role) {
    case Qt::DisplayRole:
      return cell == kPresent  ? QStringLiteral("1")
             : cell == kAbsent ? QStringLiteral("0")
                               : QStringLiteral("?");
    case Qt::BackgroundRole:
      if (cell == kPresent) return kPresentColour;
      if (cell == kMissing) return kMissingColour;
      return {};
    case Qt::ForegroundRole:
      if (cell == kPresent) return QColor(Qt::white);
      return {};
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    case Qt::ToolTipRole: {
      const QString what = cell == kPresent ? "presence" : cell == kAbsent ? "absence" : "missing";
      const QString indiv = i <= d.IndivLabels.size() ? QString::fromStdString(d.IndivLabels[i - 1])
                                                      : QString::number(i);
      const QString locus = l <= d.LocusLabels.size() ? QString::fromStdString(d.LocusLabels[l - 1])
                                                      : QString::number(l);
      return indiv + " / " + locus + ": " + what;
    }
    default:
      return {};
  }
}

QVariant DataMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0)
    return QAbstractTableModel::headerData(section, orientation, role);
  const LabelList& labels =
      orientation == Qt::Vertical ? program_.data.IndivLabels : program_.data.LocusLabels;
  if (static_cast<size_t>(section) < labels.size()) return QString::fromStdString(labels[section]);
  return section + 1;
}

DataView::DataView(const Program& program, QWidget* parent)
    : QWidget(parent, Qt::Window), program_(program) {
  setObjectName("DataView");
  setWindowTitle("Data Matrix");
  summary_ = new QLabel(this);
  summary_->setObjectName("Summary");
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  table_ = new QTableView(this);
  table_->setObjectName("Table");
  model_ = new DataMatrixModel(program, this);
  table_->setModel(model_);
  // Fixed section sizes keep the headers from measuring thousands of rows and columns.
  const int row_height = table_->fontMetrics().height() + 4;
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(row_height);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->setWordWrap(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(table_, 1);
  resize(720, 480);
  Refresh();
}

void DataView::Refresh() {
  model_->Refresh();
  // Columns as wide as the longest locus label (one pass over the short texts of all loci), so
  // "Locus10" is not cut; capped so one long name does not spread the table.
  const QFontMetrics metrics = table_->horizontalHeader()->fontMetrics();
  int width = metrics.horizontalAdvance("00000");
  for (const std::string& label : program_.data.LocusLabels)
    width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(label)));
  table_->horizontalHeader()->setDefaultSectionSize(std::min(width, 160) + 12);
  summary_->setText(QString::fromStdString(DataSummary(program_)));
}

}  // namespace velk
