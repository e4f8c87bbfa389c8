/*
 * Builds a Qt dialog from a Form by letting the form describe its fields to a Builder, which
 * creates one widget per field. For each field the Builder also keeps a closure that writes the
 * widget's value back into the variable the form passed by reference. FormDialog::StoreInto runs
 * all of these closures, so those variables and the form itself must outlive the dialog. In forms
 * with previews, every watched control's change signal is wired to a single-shot timer that stores
 * the values and recomputes the previews. The buttons and the window's close control follow what
 * the form reports about destroying data and about cancelling.
 */
#include "app/qt/form_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace velk {

namespace {

// Converts a std::string, read as UTF-8, to a QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Builds the widgets while the form describes itself.
class Builder : public FormVisitor {
 public:
  // `store` is the dialog's own list, filled while the form is visited; every widget is parented
  // to `owner`.
  Builder(QWidget* owner, QVBoxLayout* layout, std::vector<std::function<void()>>& store)
      : owner_(owner), layout_(layout), store_(store) {}

  // Connects every control's change signal to `changed` (only forms with a preview need it).
  std::vector<std::function<void(const std::function<void()>&)>> watchers;
  // Recomputes each preview from the form's values.
  std::vector<std::function<void()>> previews;

  void Label(const std::string& name, const std::string& text) override {
    auto* l = new QLabel(Q(text), owner_);
    l->setObjectName(Q(name));
    Add(l);
  }
  void Edit(const std::string& name, const std::string& caption, std::string& value, EditKind kind,
            int max_length) override {
    auto* e = new QLineEdit(Q(value), owner_);
    e->setObjectName(Q(name));
    // A symbol is one byte of the data file: printable ASCII only, never half of a UTF-8 letter.
    if (kind == EditKind::Char) {
      e->setMaxLength(1);
      // The pattern allows one character from space through tilde, or nothing, so the field may be
      // left empty.
      e->setValidator(new QRegularExpressionValidator(QRegularExpression("[ -~]?"), e));
    }
    // A limit never cuts the value the dialog is filled with ("100" in a two-digit field stays
    // 100 until the person edits it).
    if (max_length > 0) e->setMaxLength(std::max(max_length, static_cast<int>(value.size())));
    if (kind == EditKind::Digits) {
      e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
      e->setAlignment(Qt::AlignRight);
    }
    // A one-character field as narrow as a character; a digit field as wide as its digits.
    const QFontMetrics metrics = e->fontMetrics();
    // Leaves room for a space on each side plus 12 pixels of frame.
    const int frame = 2 * metrics.horizontalAdvance(' ') + 12;
    if (kind == EditKind::Char) e->setFixedWidth(metrics.horizontalAdvance('W') + frame);
    if (kind == EditKind::Digits && max_length > 0) {
      const int digits = std::max(max_length, static_cast<int>(value.size()));
      // However long the limit, the field is never wider than 12 digits.
      e->setFixedWidth(metrics.horizontalAdvance(QString(std::min(digits, 12), '0')) + frame);
    }
    Row(caption, e);
    // Captures `value` by reference, so the store writes into the form's own variable, which must
    // still exist when StoreInto runs.
    store_.push_back([e, &value] { value = e->text().toStdString(); });
    // The watcher stays unconnected until the dialog knows the form has previews; after that,
    // every edit calls `f`.
    watchers.push_back([e](const std::function<void()>& f) {
      QObject::connect(e, &QLineEdit::textChanged, e, [f] { f(); });
    });
  }
  void Check(const std::string& name, const std::string& caption, bool& value,
             bool visible) override {
    auto* c = new QCheckBox(Q(caption), owner_);
    c->setObjectName(Q(name));
    c->setChecked(value);
    c->setVisible(visible);
    Add(c);
    if (!visible) c->hide();
    // A hidden check box still stores its value, so the form gets back what it supplied unless the
    // box was changed.
    store_.push_back([c, &value] { value = c->isChecked(); });
    watchers.push_back([c](const std::function<void()>& f) {
      QObject::connect(c, &QCheckBox::toggled, c, [f] { f(); });
    });
  }
  void Radio(const std::string& name, const std::string& caption,
             const std::vector<std::string>& items, int& index) override {
    auto* box = new QGroupBox(Q(caption), owner_);
    box->setObjectName(Q(name));
    auto* inner = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (size_t k = 0; k < items.size(); ++k) {
      auto* b = new QRadioButton(Q(items[k]), box);
      b->setObjectName(Q(name + "_" + std::to_string(k)));
      // Button ids equal item positions, so checkedId gives the chosen index, or -1 when `index`
      // matched no item and nothing was picked. The object names name_k let Control find each
      // button.
      b->setChecked(static_cast<int>(k) == index);
      group->addButton(b, static_cast<int>(k));
      inner->addWidget(b);
    }
    Add(box);
    store_.push_back([group, &index] { index = group->checkedId(); });
    watchers.push_back([group](const std::function<void()>& f) {
      QObject::connect(group, &QButtonGroup::idToggled, group, [f] { f(); });
    });
  }
  void Combo(const std::string& name, const std::string& caption,
             const std::vector<std::string>& items, int& index) override {
    auto* c = new QComboBox(owner_);
    c->setObjectName(Q(name));
    for (const auto& item : items) c->addItem(Q(item));
    c->setCurrentIndex(index);
    Row(caption, c);
    // Stores the combo's current row as the chosen index.
    store_.push_back([c, &index] { index = c->currentIndex(); });
    watchers.push_back([c](const std::function<void()>& f) {
      QObject::connect(c, &QComboBox::currentIndexChanged, c, [f] { f(); });
    });
  }
  void BeginFrame(const std::string& name, const std::string& caption) override {
    auto* box = new QGroupBox(Q(caption), owner_);
    box->setObjectName(Q(name));
    Add(box);
    // Frames nest: the enclosing layout is pushed onto outer_, and fields go into the box until
    // EndFrame.
    outer_.push_back(layout_);
    layout_ = new QVBoxLayout(box);
  }
  void EndFrame() override {
    // An EndFrame with no open frame is ignored. Resetting form_ keeps the next captioned field
    // from joining a form layout inside the closed frame.
    if (outer_.empty()) return;
    form_ = nullptr;
    layout_ = outer_.back();
    outer_.pop_back();
  }
  // A table of the first rows and columns, in the fixed-pitch font so that the codes line up,
  // and the text under it.
  void Preview(const std::string& name, const std::string& caption,
               const std::function<PreviewContent()>& compute) override {
    auto* box = new QGroupBox(Q(caption), owner_);
    box->setObjectName(Q(name + "_box"));
    auto* inner = new QVBoxLayout(box);
    auto* table = new QTableWidget(box);
    table->setObjectName(Q(name));
    // The table is read-only, unselectable and out of the tab order; it only displays.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* text = new QLabel(box);
    text->setObjectName(Q(name + "_text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(table);
    inner->addWidget(text);
    Add(box);
    // The preview is computed only when this closure runs, from the form's current values, so
    // building the dialog costs nothing until then.
    previews.push_back([table, text, compute] { ShowPreview(table, text, compute()); });
  }
  void CheckList(const std::string& name, const std::string& caption,
                 const std::vector<std::string>& items, std::vector<bool>& ticks) override {
    // The caption, when given, sits as a label above the list rather than beside it.
    if (!caption.empty()) Add(new QLabel(Q(caption), owner_));
    auto* list = new QListWidget(owner_);
    list->setObjectName(Q(name));
    for (size_t k = 0; k < items.size(); ++k) {
      auto* it = new QListWidgetItem(Q(items[k]), list);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      // When `ticks` is shorter than the items, the remaining items start unchecked.
      it->setCheckState(k < ticks.size() && ticks[k] ? Qt::Checked : Qt::Unchecked);
    }
    Add(list);
    // Storing resizes `ticks` to the item count. The list registers no watcher, so ticking an item
    // does not refresh a preview.
    store_.push_back([list, &ticks] {
      ticks.assign(list->count(), false);
      for (int k = 0; k < list->count(); ++k) ticks[k] = list->item(k)->checkState() == Qt::Checked;
    });
  }

 private:
  // Consecutive captioned fields share one form layout, so their labels line up.
  void Row(const std::string& caption, QWidget* w) {
    // A form layout opens at the first captioned field after any full-width widget and is reused
    // until Add closes it. FieldsStayAtSizeHint keeps the fixed-width fields from stretching.
    if (!form_) {
      form_ = new QFormLayout;
      form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
      layout_->addLayout(form_);
    }
    auto* label = new QLabel(Q(caption), owner_);
    // The buddy lets the label's mnemonic move focus to the field.
    label->setBuddy(w);
    form_->addRow(label, w);
  }
  void Add(QWidget* w) {
    // A full-width widget ends the current run of rows, so the next Row starts a new form layout
    // below it.
    form_ = nullptr;
    layout_->addWidget(w);
  }
  static void ShowPreview(QTableWidget* table, QLabel* text, const PreviewContent& c) {
    // clear drops the old items and header labels before the new counts are set.
    table->clear();
    table->setRowCount(static_cast<int>(c.row_names.size()));
    table->setColumnCount(static_cast<int>(c.column_names.size()));
    QStringList columns, rows;
    for (const auto& n : c.column_names) columns << Q(n);
    for (const auto& n : c.row_names) rows << Q(n);
    table->setHorizontalHeaderLabels(columns);
    table->setVerticalHeaderLabels(rows);
    // Cells beyond the named rows and columns are ignored.
    for (size_t r = 0; r < c.cells.size() && r < c.row_names.size(); ++r) {
      for (size_t k = 0; k < c.cells[r].size() && k < c.column_names.size(); ++k) {
        auto* item = new QTableWidgetItem(Q(c.cells[r][k]));
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(static_cast<int>(r), static_cast<int>(k), item);
      }
    }
    table->resizeColumnsToContents();
    // Wide enough for every column shown (up to a screenful), as tall as the rows.
    const int width = table->verticalHeader()->sizeHint().width() +
                      table->horizontalHeader()->length() + 2 * table->frameWidth();
    const int height = table->horizontalHeader()->sizeHint().height() +
                       table->verticalHeader()->length() + 2 * table->frameWidth();
    const int row = table->fontMetrics().height() + 8;
    // With a row height of 24 pixels, the table is 576 to 1440 pixels wide and 96 to 336 tall;
    // beyond that it scrolls.
    table->setFixedSize(std::clamp(width, 24 * row, 60 * row),
                        std::clamp(height, 4 * row, 14 * row));
    // Nothing read (a problem at the start): the text alone says why.
    table->setVisible(!c.row_names.empty() && !c.column_names.empty());
    text->setText(Q(c.text));
  }

  QFormLayout* form_ = nullptr;
  QWidget* owner_;
  QVBoxLayout* layout_;
  std::vector<QVBoxLayout*> outer_;  // the layouts around the open frames
  std::vector<std::function<void()>>& store_;
};

}  // namespace

FormDialog::FormDialog(Form& form, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(form.Caption()));
  auto* layout = new QVBoxLayout(this);
  Builder builder(this, layout, store_);
  // Visiting builds every widget and fills store_. The builder is local, so its previews are moved
  // out to outlive it.
  form.Visit(builder);
  if (!builder.previews.empty()) {
    // The preview reads the whole file: it follows a burst of edits once, shortly after.
    previews_ = std::move(builder.previews);
    refresh_ = new QTimer(this);
    // Each change restarts the single-shot timer, so a burst of typing gives one refresh 150 ms
    // after the last change.
    refresh_->setSingleShot(true);
    refresh_->setInterval(150);
    // Captures the form by reference, so the dialog must not outlive it.
    connect(refresh_, &QTimer::timeout, this, [this, &form] { RefreshPreviews(form); });
    for (auto& watch : builder.watchers) watch([this] { refresh_->start(); });
    // The first preview is shown at once, before any edit.
    RefreshPreviews(form);
  }
  auto* buttons = new QDialogButtonBox(this);
  const bool destroys = form.ConfirmDestroysData();
  // The box makes its first accepting button the default when shown: where confirming removes
  // data, OK takes no accepting role, and no button is the default, so Enter takes no answer.
  QPushButton* ok = buttons->addButton(
      "OK", destroys ? QDialogButtonBox::ActionRole : QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  cancel->setObjectName("CancelBtn");
  if (destroys) {
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // With OK in the action role, the box never emits accepted for it, so its click is wired to
    // accept directly.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  } else {
    // Otherwise, pressing Enter in a field presses OK.
    ok->setDefault(true);
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The dialog takes the size of its contents and follows it when a preview resizes its table.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  close_cancels_ = form.CloseControlCancels();
}

void FormDialog::closeEvent(QCloseEvent* event) {
  // Where the form says closing cancels, the base class handles it as a rejection. Otherwise
  // closing counts as accepting, so ShowFormDialog returns true.
  if (close_cancels_) return QDialog::closeEvent(event);
  done(QDialog::Accepted);
  event->accept();
}

// Runs every store closure. The Form argument is unused, because each closure already holds a
// reference to its own variable.
void FormDialog::StoreInto(Form&) {
  for (auto& s : store_) s();
}

void FormDialog::RefreshPreviews(Form& form) {
  // The values go into the form first so that compute reads what is on screen. As a result, the
  // form's variables change while the dialog is still open.
  StoreInto(form);
  for (auto& p : previews_) p();
}

// Searches all descendants by object name, as set from the field names: radio buttons as name_k,
// and previews as name, name_box and name_text. Returns nullptr when there is no match.
QWidget* FormDialog::Control(const QString& name) const { return findChild<QWidget*>(name); }

bool ShowFormDialog(Form& form, QWidget* parent) {
  FormDialog dialog(form, parent);
  // exec runs the dialog modally and returns when it closes.
  const bool ok = dialog.exec() == QDialog::Accepted;
  // The values are stored whether or not the dialog was accepted; the return value tells the
  // caller which.
  dialog.StoreInto(form);
  return ok;
}

}  // namespace velk
