// The Group Manager window over its model: a person's clicks run the handlers, Enter confirms,
// Escape cancels, the close control does neither.
#include "app/qt/group_manager_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/batch/scripted_ui.h"
#include "app/group_manager.h"
#include "app/group_selection.h"
#include "app/qt/main_window.h"

using namespace velk;

namespace {

// Each test builds its own Setup, so group and locus-set edits never carry over. It holds a loaded
// 4 x 2 data set whose cells are all 1, one group "AllData" with all four individuals, and one
// locus set "AllLoci" with both loci.
struct Setup {
  Setup() {
    p.data.DataLoaded = true;
    p.data.IndivCount = 4;
    p.data.LocusCount = 2;
    // 8 cells: IndivCount 4 times LocusCount 2.
    p.data.DataMatrix.assign(8, 1);
    p.data.IndivLabels = {"I1", "I2", "I3", "I4"};
    p.data.LocusLabels = {"L1", "L2"};
    p.GroupList = {dsfilterrec{"AllData", {"I1", "I2", "I3", "I4"}, 1, 4}};
    p.LocusSetList = {dsfilterrec{"AllLoci", {"L1", "L2"}, 0, 2}};
  }
  Program p;
  ScriptedUi ui;
};

// Opens the dialog on the model and runs `act` on it once it is shown.
void Drive(GroupManager& model, const std::function<void(GroupManagerDialog&)>& act) {
  // The model is opened before the dialog is built over it, so the dialog starts from the opened
  // model's state.
  model.Open();
  GroupManagerDialog dialog(model);
  // A zero-delay single shot runs `act` once exec() has started its event loop, so `act` sees a
  // shown dialog. Capturing by reference is sound because exec() does not return before the lambda
  // has run.
  QTimer::singleShot(0, [&] {
    act(dialog);
    if (dialog.isVisible()) dialog.done(0);  // a failed check must not leave it open
  });
  dialog.exec();
}

template <typename W>
W* Child(QWidget& d, const char* name) {
  W* w = d.findChild<W*>(name);
  // qFatal aborts the whole run instead of failing one slot, because callers dereference the
  // returned pointer at once.
  if (!w) qFatal("no control %s", name);
  return w;
}

void Click(QWidget& d, const char* name) {
  // A real press and release on the button, so its clicked handler runs as it would for a person.
  QTest::mouseClick(Child<QPushButton>(d, name), Qt::LeftButton);
}

}  // namespace

class GroupManagerDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void a_sub_set_made_with_the_mouse_and_confirmed_with_enter() {
    Setup s;
    GroupManager model(s.p, s.ui);
    QString title, n_left, n_right;
    Drive(model, [&](GroupManagerDialog& d) {
      title = d.windowTitle();
      auto* list = Child<QListWidget>(d, "ListBox1");
      // Items 0 and 2 are I1 and I3 in IndivLabels, the members expected in the new group.
      list->item(0)->setSelected(true);
      list->item(2)->setSelected(true);
      Click(d, "Button1");
      // After Button1 the left count stays "n= 4" and the right shows the two chosen individuals,
      // "n= 2".
      n_left = Child<QLabel>(d, "Label6")->text();
      n_right = Child<QLabel>(d, "Label7")->text();
      auto* edit = Child<QLineEdit>(d, "Edit1");
      edit->setFocus();
      // The typed name contains a space, yet the group checked below is "AllData/Pop1": the parent
      // group's name, a slash, and the text without the space.
      QTest::keyClicks(edit, "Pop 1");
      Click(d, "Button3");
      list->setFocus();
      // Enter with focus in the list confirms the whole dialog, which the ModalResult of 1 checks.
      QTest::keyClick(list, Qt::Key_Return);
    });
    QCOMPARE(title, QString("Group Manager"));
    QCOMPARE(n_left, QString("n= 4"));
    QCOMPARE(n_right, QString("n= 2"));
    QCOMPARE(model.ModalResult, 1);
    QCOMPARE(s.p.GroupList.size(), size_t(2));
    QCOMPARE(s.p.GroupList[1].Name, std::string("AllData/Pop1"));
    QVERIFY((s.p.GroupList[1].Members == AStr20{"I1", "I3"}));
  }

  // Enter in a name field does that field's action and leaves the dialog open; the buttons
  // without words say what they do.
  void enter_in_a_name_field_runs_its_button() {
    Setup s;
    GroupManager model(s.p, s.ui);
    bool open_after_edit1 = false, open_after_edit2 = false;
    QStringList tips;
    Drive(model, [&](GroupManagerDialog& d) {
      for (const char* name : {"Button1", "Button2", "Button7", "Button8"})
        tips << Child<QPushButton>(d, name)->toolTip();
      auto* list = Child<QListWidget>(d, "ListBox1");
      // Item 1 is I2, the single member expected in "AllData/Pop2".
      list->item(1)->setSelected(true);
      Click(d, "Button1");
      auto* edit1 = Child<QLineEdit>(d, "Edit1");
      edit1->setFocus();
      QTest::keyClicks(edit1, "Pop2");
      // Return in Edit1 here and keypad Enter in Edit2 below are both checked, and each must leave
      // the dialog visible.
      QTest::keyClick(edit1, Qt::Key_Return);
      open_after_edit1 = d.isVisible();
      auto* loci = Child<QListWidget>(d, "CheckListBox1");
      loci->item(1)->setCheckState(Qt::Checked);
      auto* edit2 = Child<QLineEdit>(d, "Edit2");
      edit2->setFocus();
      QTest::keyClicks(edit2, "setB");
      QTest::keyClick(edit2, Qt::Key_Enter);
      open_after_edit2 = d.isVisible();
      // Only OKBtn ends this dialog; the two Enter presses above only added a group and a locus
      // set.
      Click(d, "OKBtn");
    });
    QVERIFY(open_after_edit1);
    QVERIFY(open_after_edit2);
    QCOMPARE(model.ModalResult, 1);
    QCOMPARE(s.p.GroupList.size(), size_t(2));
    QCOMPARE(s.p.GroupList[1].Name, std::string("AllData/Pop2"));
    QVERIFY((s.p.GroupList[1].Members == AStr20{"I2"}));
    QCOMPARE(s.p.LocusSetList.size(), size_t(2));
    QCOMPARE(s.p.LocusSetList[1].Name, std::string("setB"));
    QCOMPARE(tips.size(), 4);
    for (const QString& tip : tips) QVERIFY(!tip.isEmpty());
  }

  void escape_cancels_and_restores_the_path_setting() {
    Setup s;
    GroupManager model(s.p, s.ui);
    Drive(model, [&](GroupManagerDialog& d) {
      Child<QCheckBox>(d, "CheckBox1")->click();
      QVERIFY(!s.p.settings.ShowFullDataPath);  // changes at once
      Child<QListWidget>(d, "ListBox1")->item(1)->setSelected(true);
      Click(d, "Button1");
      Child<QLineEdit>(d, "Edit1")->setText("X");
      Click(d, "Button3");
      // Escape undoes everything done while the dialog was open. The group added by Button3 is
      // gone (size 1), and ShowFullDataPath is back to true even though CheckBox1 had changed it
      // at once.
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    QVERIFY(model.ManagerCancelled);
    QCOMPARE(s.p.GroupList.size(), size_t(1));
    QVERIFY(s.p.settings.ShowFullDataPath);
  }

  void the_close_control_runs_neither_ok_nor_cancel() {
    Setup s;
    GroupManager model(s.p, s.ui);
    // close() must end exec() without setting ModalResult to 1 and without marking the manager
    // cancelled.
    Drive(model, [&](GroupManagerDialog& d) { d.close(); });
    QCOMPARE(model.ModalResult, 0);
    QVERIFY(!model.ManagerCancelled);
  }

  void checks_and_locus_set_buttons() {
    Setup s;
    GroupManager model(s.p, s.ui);
    QString n_after_uncheck;
    Drive(model, [&](GroupManagerDialog& d) {
      auto* checks = Child<QListWidget>(d, "CheckListBox1");
      QCOMPARE(checks->count(), 2);
      // Both loci start counted, since unchecking L2 leaves "n= 1" in Label12.
      checks->item(1)->setCheckState(Qt::Unchecked);
      n_after_uncheck = Child<QLabel>(d, "Label12")->text();
      Child<QLineEdit>(d, "Edit2")->setText("first");
      // Button5 saves the checked loci under the name in Edit2, so the new set holds only L1.
      Click(d, "Button5");
      Click(d, "OKBtn");
    });
    QCOMPARE(n_after_uncheck, QString("n= 1"));
    QCOMPARE(s.p.LocusSetList.size(), size_t(2));
    QVERIFY((s.p.LocusSetList[1].Members == AStr20{"L1"}));
  }

  void group_items_of_the_main_window_select_their_group() {
    Setup s;
    // A second group at index 1 with two of the four individuals.
    s.p.GroupList.push_back(dsfilterrec{"AllData/Pop1", {"I2", "I4"}, 1, 2});
    MainWindow window(s.p);
    // The group menu is rebuilt from GroupList, and the loop below finds the new item by its text.
    RebuildGroupMenu(s.p, window.ui());
    QAction* item = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
      if (a->text() == "AllData/Pop1") item = a;
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    // Triggering the item makes group 1 current and cuts IndivCount to its 2 members.
    item->trigger();
    QCOMPARE(int(s.p.data.CurrentGroup), 1);
    QCOMPARE(s.p.data.IndivCount, uint16_t(2));
    QAction* all = window.FindAction("&DataMatrix > Select Group &Only > AllData");
    QVERIFY(all && all->isEnabled());
    // Selecting AllData again brings back all 4 individuals.
    all->trigger();
    QCOMPARE(s.p.data.IndivCount, uint16_t(4));
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(GroupManagerDialogTest)
#include "group_manager_dialog_test.moc"
