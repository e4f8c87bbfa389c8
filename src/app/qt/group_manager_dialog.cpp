/*
 * Builds the Group Manager window and keeps it in step with a GroupManager model that holds each
 * control's state as plain fields. Every user action makes one round trip: ToModel copies the
 * check box, the two name fields and the list selections and ticks into the model, a model handler
 * runs, and FromModel rebuilds the combo boxes, labels and lists from the model. The combo boxes
 * pass the chosen index to the model instead of calling a handler without arguments. OK and Cancel
 * (or Escape) end in the model's OK and Cancel handlers, while the closing_ flag keeps the
 * window's close control from reaching the Cancel handler.
 */
#include "app/qt/group_manager_dialog.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace velk {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A label in its parent's font, made bold; used for the frame headings.
QLabel* Bold(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);  // Enter confirms the dialog, except in a name field (eventFilter)
  return b;
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// Replaces every row of the list with items; marks[k] ticks row k when checks is true and selects
// it otherwise. A marks vector shorter than items leaves the extra rows unmarked: three items with
// marks {true} give one marked row and two plain ones.
void FillList(QListWidget* list, const std::vector<std::string>& items,
              const std::vector<bool>& marks, bool checks) {
  list->clear();
  for (size_t k = 0; k < items.size(); ++k) {
    auto* item = new QListWidgetItem(Q(items[k]), list);
    const bool on = k < marks.size() && marks[k];
    if (checks) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    } else {
      item->setSelected(on);
    }
  }
}

// The inverse of FillList: one bool per row in row order, read from the tick when checks is true
// and from the selection otherwise. An empty list gives an empty vector.
std::vector<bool> Marks(QListWidget* list, bool checks) {
  std::vector<bool> marks;
  for (int k = 0; k < list->count(); ++k) {
    QListWidgetItem* item = list->item(k);
    marks.push_back(checks ? item->checkState() == Qt::Checked : item->isSelected());
  }
  return marks;
}

}  // namespace

// Lays out the two frames and the OK/Cancel row, names each widget after its model field, wires
// each control to its model handler, and ends by showing the model's starting state.
GroupManagerDialog::GroupManagerDialog(GroupManager& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle("Group Manager");
  setObjectName("GrpManDlg");

  // Left frame: the source data set and the sub-set made from it.
  auto* bevel1 = Named(new QGroupBox(this), "Bevel1");
  ComboBox1 = Named(new QComboBox(bevel1), "ComboBox1");
  // Editable so a name can be typed, but NoInsert keeps typed text out of the item list; the items
  // always come from the model in FromModel.
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  CheckBox1 = Named(new QCheckBox("Show full data path", bevel1), "CheckBox1");
  auto* source = new QFormLayout;
  source->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  source->addRow(Named(new QLabel("Source data set", bevel1), "Label1"), ComboBox1);
  // An empty label cell places the check box under the combo box, in the field column.
  source->addRow(QString(), CheckBox1);

  Label6 = Named(new QLabel("n= 0", bevel1), "Label6");
  Label3 = Named(new QLabel("Data set name", bevel1), "Label3");
  ListBox1 = Named(new QListWidget(bevel1), "ListBox1");
  // Shift and Ctrl select several names at once; Marks reports each selected row to the model.
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* button1 = Button("Button1", ">>", bevel1);
  button1->setToolTip("Add the names selected in the data set to the sub-set");
  auto* button2 = Button("Button2", "X", bevel1);
  button2->setToolTip("Remove the names selected in the sub-set");
  auto* button4 = Button("Button4", "Delete sub-set", bevel1);
  Label7 = Named(new QLabel("n= 0", bevel1), "Label7");
  ListBox2 = Named(new QListWidget(bevel1), "ListBox2");
  ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Edit1 = Named(new QLineEdit(bevel1), "Edit1");
  auto* button3 = Button("Button3", "Accept sub-set", bevel1);

  auto* left_head = new QHBoxLayout;
  left_head->addWidget(Named(Bold("Data set", bevel1), "Label2"));
  left_head->addWidget(Label6);
  left_head->addStretch();
  auto* right_head = new QHBoxLayout;
  right_head->addWidget(Named(Bold("Data sub-set", bevel1), "Label4"));
  right_head->addWidget(Label7);
  right_head->addStretch();
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(button1);
  moves->addWidget(button2);
  moves->addStretch();
  auto* name1 = new QHBoxLayout;
  auto* label5 = Named(new QLabel("Name", bevel1), "Label5");
  label5->setBuddy(Edit1);
  name1->addWidget(label5);
  name1->addWidget(Edit1);

  auto* lists = new QGridLayout;
  lists->addLayout(left_head, 0, 0);
  lists->addLayout(right_head, 0, 2);
  lists->addWidget(Label3, 1, 0);
  // Spanning rows 2 and 3 keeps this list level with the sub-set list plus the name row under it.
  lists->addWidget(ListBox1, 2, 0, 2, 1);
  lists->addLayout(moves, 2, 1);
  lists->addWidget(ListBox2, 2, 2);
  lists->addLayout(name1, 3, 2);
  lists->addWidget(button4, 4, 0, Qt::AlignHCenter);
  lists->addWidget(button3, 4, 2, Qt::AlignHCenter);
  // Only the row holding the lists grows when the dialog is resized.
  lists->setRowStretch(2, 1);
  auto* left = new QVBoxLayout(bevel1);
  left->addLayout(source);
  left->addLayout(lists, 1);

  // Right frame: the locus sets.
  auto* bevel2 = Named(new QGroupBox(this), "Bevel2");
  Label11 = Named(new QLabel("Locus set name", bevel2), "Label11");
  Label12 = Named(new QLabel("n= 0", bevel2), "Label12");
  CheckListBox1 = Named(new QListWidget(bevel2), "CheckListBox1");
  ComboBox2 = Named(new QComboBox(bevel2), "ComboBox2");
  ComboBox2->setEditable(true);
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);
  auto* button7 = Button("Button7", "Select current", bevel2);
  button7->setToolTip("Apply the locus set shown above when the Group Manager closes with OK");
  auto* button8 = Button("Button8", "Unselect all", bevel2);
  button8->setToolTip("Untick every locus");
  auto* button6 = Button("Button6", "Delete", bevel2);
  Edit2 = Named(new QLineEdit(bevel2), "Edit2");
  auto* button5 = Button("Button5", "Add", bevel2);

  auto* loci_head = new QHBoxLayout;
  loci_head->addWidget(Named(Bold("Locus sets", bevel2), "Label8"));
  loci_head->addWidget(Named(new QLabel("(group independent)", bevel2), "Label10"));
  loci_head->addStretch();
  auto* set_controls = new QVBoxLayout;
  set_controls->addWidget(Label12);
  set_controls->addWidget(ComboBox2);
  set_controls->addWidget(button7);
  set_controls->addWidget(button8);
  set_controls->addWidget(button6);
  set_controls->addStretch();
  auto* loci_grid = new QGridLayout;
  loci_grid->addWidget(CheckListBox1, 0, 0);
  loci_grid->addLayout(set_controls, 0, 1);
  auto* name2 = new QHBoxLayout;
  auto* label9 = Named(new QLabel("Name", bevel2), "Label9");
  label9->setBuddy(Edit2);
  name2->addWidget(label9);
  name2->addWidget(Edit2);
  loci_grid->addLayout(name2, 1, 0);
  loci_grid->addWidget(button5, 1, 1);
  loci_grid->setRowStretch(0, 1);
  auto* right = new QVBoxLayout(bevel2);
  right->addLayout(loci_head);
  right->addWidget(Label11);
  right->addLayout(loci_grid, 1);

  auto* ok = Named(new QPushButton("OK", this), "OKBtn");
  ok->setDefault(true);
  auto* cancel = Named(new QPushButton("Cancel", this), "CancelBtn");
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* right_column = new QVBoxLayout;
  right_column->addLayout(buttons);
  right_column->addWidget(bevel2, 1);

  auto* top = new QHBoxLayout(this);
  // Extra width is split 3:2 between the left frame and the right column.
  top->addWidget(bevel1, 3);
  top->addLayout(right_column, 2);

  // Tab order: left frame top to bottom, the locus sets, then OK and Cancel.
  const QList<QWidget*> order = {ComboBox1, CheckBox1, ListBox1, button1,       button2,   ListBox2,
                                 Edit1,     button3,   button4,  CheckListBox1, ComboBox2, button7,
                                 button8,   button6,   Edit2,    button5,       ok,        cancel};
  // Links each widget to the next one, so Tab walks the list in order.
  for (int k = 1; k < order.size(); ++k) setTabOrder(order[k - 1], order[k]);

  // activated is emitted only for a user's choice, not for the clear and refill in FromModel, so
  // rebuilding the combo box cannot call the model again. ToModel runs first so the model sees
  // pending edits before the selection changes.
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    ToModel();
    model_.NewGrpSlection(index);
    FromModel();
  });
  connect(ComboBox2, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    ToModel();
    model_.NewLocSelection(index);
    FromModel();
  });
  // clicked, unlike toggled, is not emitted by setChecked in FromModel.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { Run(&GroupManager::TogglePathFormat); });
  // itemChanged also fires for each setCheckState in FillList; updating_ makes those refills pass
  // without calling the model.
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this] {
    if (!updating_) Run(&GroupManager::LocNoRedo);
  });
  connect(button1, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button1Click); });
  connect(button2, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button2Click); });
  connect(button3, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button3Click); });
  connect(button4, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button4Click); });
  connect(button5, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button5Click); });
  connect(button6, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button6Click); });
  connect(button7, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button7Click); });
  connect(button8, &QPushButton::clicked, this, [this] { Run(&GroupManager::Button8Click); });
  // accept() does not go through reject(), so OK never runs the Cancel handler.
  connect(ok, &QPushButton::clicked, this, [this] {
    ToModel();
    model_.OKBtnClick();
    accept();
  });
  // Goes to the overridden reject(), the same path Escape takes.
  connect(cancel, &QPushButton::clicked, this, &GroupManagerDialog::reject);

  Edit1->installEventFilter(this);
  Edit2->installEventFilter(this);

  FromModel();
  // expandedTo takes the larger of each dimension: a size hint of 650x400 gives 696x400.
  resize(sizeHint().expandedTo(QSize(696, 361)));
}

bool GroupManagerDialog::eventFilter(QObject* watched, QEvent* event) {
  // Both Return and the keypad Enter count.
  if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Run(watched == Edit1 ? &GroupManager::Button3Click : &GroupManager::Button5Click);
      // Returning true consumes the key, so the dialog never sees it and OK is not pressed.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The model gets the current widget state before its Cancel handler runs.
void GroupManagerDialog::reject() {
  if (!closing_) {
    ToModel();
    model_.CancelBtnClick();
  }
  QDialog::reject();
}

void GroupManagerDialog::closeEvent(QCloseEvent* event) {
  // The window's close control leaves the lists as they were without running "Cancel".
  closing_ = true;
  // QDialog::closeEvent calls reject() on a visible dialog; with the flag set that call skips the
  // model and only closes.
  QDialog::closeEvent(event);
  closing_ = false;
}

// Any handler that changes lists or labels is shown at once, since FromModel rebuilds every
// control afterwards.
void GroupManagerDialog::Run(void (GroupManager::*handler)()) {
  ToModel();
  (model_.*handler)();
  FromModel();
}

// The selection vectors hold one entry per row in row order, matching the model's item vectors as
// FromModel last filled them.
void GroupManagerDialog::ToModel() {
  model_.CheckBox1 = CheckBox1->isChecked();
  model_.Edit1 = Edit1->text().toStdString();
  model_.Edit2 = Edit2->text().toStdString();
  model_.ListBox1Selected = Marks(ListBox1, false);
  model_.ListBox2Selected = Marks(ListBox2, false);
  model_.CheckListBox1Checked = Marks(CheckListBox1, true);
}

// updating_ stays true for the whole rebuild so the check-list refill does not trigger LocNoRedo.
void GroupManagerDialog::FromModel() {
  updating_ = true;
  CheckBox1->setChecked(model_.CheckBox1);
  ComboBox1->clear();
  for (const auto& item : model_.ComboBox1Items) ComboBox1->addItem(Q(item));
  // Index -1 clears the edit text and leaves no item chosen; the next line then shows the model's
  // text even when it matches no item.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(Q(model_.ComboBox1Text));
  ComboBox2->clear();
  for (const auto& item : model_.ComboBox2Items) ComboBox2->addItem(Q(item));
  ComboBox2->setCurrentIndex(-1);
  ComboBox2->setEditText(Q(model_.ComboBox2Text));
  Label3->setText(Q(model_.Label3));
  Label6->setText(Q(model_.Label6));
  Label7->setText(Q(model_.Label7));
  Label11->setText(Q(model_.Label11));
  Label12->setText(Q(model_.Label12));
  // The lists are rebuilt from scratch, so selections and ticks come only from the model's
  // vectors.
  FillList(ListBox1, model_.ListBox1, model_.ListBox1Selected, false);
  FillList(ListBox2, model_.ListBox2, model_.ListBox2Selected, false);
  FillList(CheckListBox1, model_.CheckListBox1, model_.CheckListBox1Checked, true);
  Edit1->setText(Q(model_.Edit1));
  Edit2->setText(Q(model_.Edit2));
  updating_ = false;
}

}  // namespace velk
