/*
 * Shows a loaded data set as a table of individuals by loci, with an optional zoomed-out picture
 * above it. DataMatrixModel reads each cell straight from the program's DataSet through CellAt and
 * caches only the row and column counts, which change only in its Refresh. DataView::Refresh must
 * therefore run after a command changes the data, so that the table, the column widths, the
 * summary and the overview agree. DataOverview bins the column-major cell matrix into at most the
 * requested pixel size. The find field, the context menu and the overview strip all move the
 * table's current cell or selection, and Ctrl+C on the table is caught so the selection is copied
 * with its headers.
 */
#include "app/qt/data_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "app/qt/desk.h"
#include "app/views.h"

namespace velk {

namespace {
// Presence dark with light text, absence plain, missing in a warning colour: the three read
// apart at a glance even when zoomed out.
const QColor kPresentColour(40, 90, 160);
// The table cells and DataOverview both draw with these two colours, so the overview matches what
// the table shows.
const QColor kMissingColour(255, 196, 0);

// The overview strip above the table: the picture stretched to the strip; a click shows that
// part of the table.
class OverviewStrip : public QWidget {
 public:
  // `go` receives where the click fell as a fraction of the strip's width, from 0 at the left edge
  // to 1 at the right; the owner turns that fraction into a column.
  OverviewStrip(std::function<void(double)> go, QWidget* parent)
      : QWidget(parent), go_(std::move(go)) {
    setObjectName("Overview");
    setFixedHeight(56);
    setCursor(Qt::PointingHandCursor);
    setToolTip("The whole data set: loci across, individuals down. Click to go there.");
  }
  void SetImage(QImage image) {
    image_ = std::move(image);
    update();
  }

 protected:
  // The image is stretched over the whole strip in both directions, so a 120-pixel-tall picture is
  // squeezed into 56 pixels. The border rectangle is shrunk by one pixel so its right and bottom
  // edges are not clipped.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!image_.isNull()) painter.drawImage(rect(), image_);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The width check keeps a strip that has not been laid out from dividing by zero, and the
    // clamp keeps the fraction between 0 and 1.
    if (width() > 0) go_(std::clamp(e->position().x() / width(), 0.0, 1.0));
  }

 private:
  std::function<void(double)> go_;
  QImage image_;
};

}  // namespace

// Returns a null image when there is no data or when the matrix is shorter than IndivCount times
// LocusCount, so the loops below never read past the cells.
QImage DataOverview(const DataSet& d, int max_width, int max_height) {
  if (!d.DataLoaded || d.IndivCount == 0 || d.LocusCount == 0 ||
      d.DataMatrix.size() < size_t(d.IndivCount) * d.LocusCount)
    return {};
  // There are never more pixels than cells: 40 loci with max_width 1600 gives 40 columns, one
  // locus each.
  const int w = static_cast<int>(std::min<uint32_t>(d.LocusCount, max_width));
  const int h = std::min<int>(d.IndivCount, max_height);
  // Per pixel: cells present, missing and in all.
  std::vector<uint32_t> present(size_t(w) * h), missing(size_t(w) * h), all(size_t(w) * h);
  // DataMatrix is column-major, so locus l's cells are IndivCount consecutive bytes. Locus l falls
  // in pixel column l*w/LocusCount: with 5000 loci and w of 1600, loci 0 to 3 map to column 0 and
  // locus 4 to column 1, so each pixel covers three or four loci.
  for (uint32_t l = 0; l < d.LocusCount; ++l) {
    const size_t x = size_t(l) * w / d.LocusCount;
    const uint8_t* column = d.DataMatrix.data() + size_t(l) * d.IndivCount;
    for (unsigned i = 0; i < d.IndivCount; ++i) {
      // Rows are binned the same way: with 200 individuals and h of 120, individuals 0 and 1 both
      // land in pixel row 0.
      const size_t k = (size_t(i) * h / d.IndivCount) * w + x;
      present[k] += column[i] == kPresent;
      missing[k] += column[i] == kMissing;
      ++all[k];
    }
  }
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t k = size_t(y) * w + x;
      // Absence is whatever is neither present nor missing, so the three shares add up to 1.
      const double p = all[k] ? double(present[k]) / all[k] : 0,
                   m = all[k] ? double(missing[k]) / all[k] : 0, a = 1 - p - m;
      // Each channel is a weighted mean of the two colours and white. Half present and half absent
      // gives red 0.5*40 + 0.5*255 = 147.5, which rounds to 148.
      auto mix = [&](int present_part, int missing_part) {
        return static_cast<int>(std::lround(p * present_part + m * missing_part + a * 255));
      };
      image.setPixel(x, y,
                     qRgb(mix(kPresentColour.red(), kMissingColour.red()),
                          mix(kPresentColour.green(), kMissingColour.green()),
                          mix(kPresentColour.blue(), kMissingColour.blue())));
    }
  return image;
}

// A table model has no children, so any valid parent gets zero. The count is the one cached at the
// last Refresh, not the live data set.
int DataMatrixModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int DataMatrixModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

// Begin and end reset bracket the change of the cached counts, so attached views drop every index
// and ask the model again. Without a loaded data set the table is empty.
void DataMatrixModel::Refresh() {
  beginResetModel();
  const DataSet& d = program_.data;
  rows_ = d.DataLoaded ? d.IndivCount : 0;
  columns_ = d.DataLoaded ? d.LocusCount : 0;
  endResetModel();
}

QVariant DataMatrixModel::data(const QModelIndex& index, int role) const {
  const DataSet& d = program_.data;
  // Model indices are 0-based, while CellAt and Offset take 1-based individual and locus numbers.
  const unsigned i = index.row() + 1, l = index.column() + 1;
  // A command may have changed the data set since the last refresh; never read past it.
  if (!index.isValid() || !d.DataLoaded || i > d.IndivCount || l > d.LocusCount ||
      d.Offset(i, l) >= d.DataMatrix.size())
    return {};
  const uint8_t cell = d.CellAt(i, l);
  switch (role) {
    case Qt::DisplayRole:
      // Presence shows 1, absence shows 0, and any other byte shows ?, which covers missing cells.
      return cell == kPresent  ? QStringLiteral("1")
             : cell == kAbsent ? QStringLiteral("0")
                               : QStringLiteral("?");
    // An empty variant leaves the view's own background, so absent cells stay plain.
    case Qt::BackgroundRole:
      if (cell == kPresent) return kPresentColour;
      if (cell == kMissing) return kMissingColour;
      return {};
    case Qt::ForegroundRole:
      // White text keeps the 1 readable on the dark presence colour.
      if (cell == kPresent) return QColor(Qt::white);
      return {};
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    case Qt::ToolTipRole: {
      const QString what = cell == kPresent ? "presence" : cell == kAbsent ? "absence" : "missing";
      // When a label list is shorter than the counts, the unnamed entries fall back to their
      // 1-based number.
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
  // Other roles and negative sections go to the base class. A section with no label shows its
  // 1-based number, so an unnamed locus 7 reads 7.
  if (role != Qt::DisplayRole || section < 0)
    return QAbstractTableModel::headerData(section, orientation, role);
  const LabelList& labels =
      orientation == Qt::Vertical ? program_.data.IndivLabels : program_.data.LocusLabels;
  if (static_cast<size_t>(section) < labels.size()) return QString::fromStdString(labels[section]);
  return section + 1;
}

// Qt::Window makes the view a window of its own even though it has a parent, and the parent still
// owns and deletes it.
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
  // Ctrl+F: a field that finds individuals and loci by name; Enter finds the next.
  find_ = new QLineEdit(this);
  find_->setObjectName("Find");
  find_->setPlaceholderText("Find an individual or a locus by name");
  find_->setClearButtonEnabled(true);
  find_->hide();
  // The names (the row header) and the locus header stay in place while the cells scroll.
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, &DataView::ShowContextMenu);
  overview_ = new OverviewStrip(
      [this](double at) {
        // A click moves to the column at that fraction of the loci and keeps the current row, or
        // row 0 when there is none. At 0.5 of 5000 loci that is column 2500; at 1.0 the min gives
        // the last column, 4999, rather than one past it.
        const int columns = model_->columnCount();
        if (columns == 0) return;
        const int c = std::min(columns - 1, static_cast<int>(at * columns));
        const QModelIndex current = table_->currentIndex();
        const QModelIndex target = model_->index(std::max(0, current.row()), c);
        table_->setCurrentIndex(target);
        table_->scrollTo(target, QAbstractItemView::PositionAtCenter);
      },
      this);
  // The strip stays hidden until Refresh finds a data set with at least kOverviewLoci loci.
  overview_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(overview_);
  layout->addWidget(find_);
  layout->addWidget(table_, 1);
  resize(720, 480);
  // A failed search turns the field pink; a hit or an empty field clears the colour.
  connect(find_, &QLineEdit::returnPressed, this, [this] {
    const bool found = FindName(find_->text());
    find_->setStyleSheet(found || find_->text().isEmpty() ? "" : "background: #f9d6d5;");
  });
  auto* find_key = new QShortcut(QKeySequence::Find, this);
  connect(find_key, &QShortcut::activated, this, [this] {
    find_->show();
    find_->setFocus();
    find_->selectAll();
  });
  // Lets eventFilter see the table's key presses before the table handles them.
  table_->installEventFilter(this);
  // Escape first closes an open find field and returns focus to the table; only a second Escape
  // closes the window.
  AddCloseKeys(this, [this] {
    if (!find_->isVisible()) return false;
    find_->hide();
    table_->setFocus();
    return true;
  });
  // Fills the model, column widths, summary and overview from the data as it stands now.
  Refresh();
}

bool DataView::eventFilter(QObject* watched, QEvent* event) {
  // The table would copy only its current cell.
  if (watched == table_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    CopySelection();
    // Returning true consumes the key so the table does not copy as well; all other events pass on
    // unchanged.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QString DataView::SelectionText() const {
  const QModelIndexList cells = table_->selectionModel()->selectedIndexes();
  if (cells.isEmpty()) return {};
  // Sorted sets make the output follow table order whatever order the cells were selected in, and
  // they span every row and column touched. Selecting only (0,0) and (2,3) gives two rows by two
  // columns, with the cells at (0,3) and (2,0) left empty.
  std::set<int> rows, columns;
  std::set<std::pair<int, int>> chosen;
  for (const QModelIndex& c : cells) {
    rows.insert(c.row());
    columns.insert(c.column());
    chosen.insert({c.row(), c.column()});
  }
  QString text;
  // The header line starts with a tab so the locus names sit above the cell columns, past the
  // column that holds the names.
  for (int c : columns)
    text += '\t' + model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  text += '\n';
  for (int r : rows) {
    text += model_->headerData(r, Qt::Vertical, Qt::DisplayRole).toString();
    for (int c : columns) {
      text += '\t';
      if (chosen.count({r, c})) text += model_->index(r, c).data().toString();
    }
    text += '\n';
  }
  return text;
}

void DataView::CopySelection() {
  const QString text = SelectionText();
  // An empty selection leaves the clipboard as it was.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

bool DataView::FindName(const QString& text) {
  // Empty text matches nothing rather than every name.
  if (text.isEmpty()) return false;
  const DataSet& d = program_.data;
  const int rows = model_->rowCount(), columns = model_->columnCount();
  const QModelIndex current = table_->currentIndex();
  // Individuals first, then loci, each from just after the current one, round to the start.
  const int from_row = current.isValid() ? current.row() + 1 : 0;
  for (int k = 0; k < rows; ++k) {
    const int r = (from_row + k) % rows;
    // Rows past the label list have no name and cannot match, so row numbers are not searched
    // here.
    if (static_cast<size_t>(r) < d.IndivLabels.size() &&
        QString::fromStdString(d.IndivLabels[r]).contains(text, Qt::CaseInsensitive)) {
      // A hit selects the whole row and scrolls to it in the current column, or in column 0 when
      // there is none.
      table_->selectRow(r);
      table_->scrollTo(model_->index(r, std::max(0, current.column())));
      return true;
    }
  }
  // Loci are searched only when no individual matched, starting one past the current column.
  const int from_column = current.isValid() ? current.column() + 1 : 0;
  for (int k = 0; k < columns; ++k) {
    const int c = (from_column + k) % columns;
    if (static_cast<size_t>(c) < d.LocusLabels.size() &&
        QString::fromStdString(d.LocusLabels[c]).contains(text, Qt::CaseInsensitive)) {
      table_->selectColumn(c);
      table_->scrollTo(model_->index(std::max(0, current.row()), c));
      return true;
    }
  }
  return false;
}

void DataView::Refresh() {
  // The model is refreshed first so its counts are current before the widths and the overview are
  // set.
  model_->Refresh();
  // Columns as wide as the longest locus label (one pass over the short texts of all loci), so
  // "Locus10" is not cut; capped so one long name does not spread the table.
  const QFontMetrics metrics = table_->horizontalHeader()->fontMetrics();
  // Columns are at least five digits wide, or as wide as the longest label capped at 160 pixels,
  // plus 12 pixels of padding.
  int width = metrics.horizontalAdvance("00000");
  for (const std::string& label : program_.data.LocusLabels)
    width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(label)));
  table_->horizontalHeader()->setDefaultSectionSize(std::min(width, 160) + 12);
  summary_->setText(QString::fromStdString(DataSummary(program_)));
  // With no data, or below kOverviewLoci loci, the strip hides and drops its image.
  const bool wide = program_.data.DataLoaded && program_.data.LocusCount >= kOverviewLoci;
  overview_->setVisible(wide);
  // The picture is built at most 1600 by 120 pixels and stretched to fit the strip when painted.
  static_cast<OverviewStrip*>(overview_)->SetImage(wide ? DataOverview(program_.data, 1600, 120)
                                                        : QImage());
}

void DataView::ShowContextMenu(const QPoint& at) {
  // The index is invalid when the click falls outside the cells; the select actions below are then
  // disabled.
  const QModelIndex cell = table_->indexAt(at);
  QMenu menu(this);
  // Copy shows the standard shortcut, which eventFilter also handles on the table.
  menu.addAction("&Copy", QKeySequence::Copy, this, &DataView::CopySelection);
  menu.addSeparator();
  QAction* row =
      menu.addAction("Select &Row", this, [this, cell] { table_->selectRow(cell.row()); });
  QAction* column =
      menu.addAction("Select Co&lumn", this, [this, cell] { table_->selectColumn(cell.column()); });
  row->setEnabled(cell.isValid());
  column->setEnabled(cell.isValid());
  menu.addSeparator();
  // Asks for a name or a number. An exact name, ignoring letter case, wins over a number; next
  // comes a 1-based number in range. Otherwise the text goes to the find field as a substring
  // search, with a beep when nothing matches.
  auto go_to = [this](bool individual) {
    const LabelList& names = individual ? program_.data.IndivLabels : program_.data.LocusLabels;
    bool ok = false;
    const QString wanted =
        QInputDialog::getText(
            this, individual ? "Go to Individual" : "Go to Locus",
            individual ? "Name or number of the individual:" : "Name or number of the locus:",
            QLineEdit::Normal, {}, &ok)
            .trimmed();
    // Cancel or blank input does nothing.
    if (!ok || wanted.isEmpty()) return;
    const int count = individual ? model_->rowCount() : model_->columnCount();
    int found = -1;
    for (int k = 0; k < count && found < 0; ++k)
      if (static_cast<size_t>(k) < names.size() &&
          QString::fromStdString(names[k]).compare(wanted, Qt::CaseInsensitive) == 0)
        found = k;
    bool is_number = false;
    const int number = wanted.toInt(&is_number);
    // A number counts only when no name matched exactly, so an individual named 3 is found by name
    // before row 3. Typing 3 with 10 rows selects index 2.
    if (found < 0 && is_number && number >= 1 && number <= count) found = number - 1;
    if (found < 0) {
      find_->setText(wanted);
      if (!FindName(wanted)) QApplication::beep();
      return;
    }
    // The found row or column is selected and scrolled to, keeping the current cell's other
    // coordinate, or 0 when there is no current cell.
    if (individual) {
      table_->selectRow(found);
      table_->scrollTo(model_->index(found, std::max(0, table_->currentIndex().column())));
    } else {
      table_->selectColumn(found);
      table_->scrollTo(model_->index(std::max(0, table_->currentIndex().row()), found));
    }
  };
  menu.addAction("Go to &Individual...", this, [go_to] { go_to(true); });
  menu.addAction("Go to &Locus...", this, [go_to] { go_to(false); });
  // exec blocks until the menu closes; the click point is mapped from viewport to screen
  // coordinates.
  menu.exec(table_->viewport()->mapToGlobal(at));
}

}  // namespace velk
