// The "hindex export filter" and "Tree Line Ending" dialogs shown as real Qt dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

#include "app/forms/hindex.h"
#include "app/forms/tree_lines.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::SetCheck;
using velk::testing::SetCombo;

class ExportDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void hindex_filter_lists_the_groups_and_returns_the_three_choices() {
    THinExpFilt form;
    // Four groups go in; the checks below expect ComboBox3 to list all four and to open on the
    // second one, AllData/P1.
    form.groups = {"AllData", "AllData/P1", "AllData/P2", "AllData/T"};
    QString caption, shown;
    int items = 0;
    // The values are only captured while the dialog is open and compared after it has closed,
    // because a failed check inside the lambda only leaves the lambda.
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          caption = d.windowTitle();
          auto* c = qobject_cast<QComboBox*>(d.Control("ComboBox3"));
          QVERIFY(c);
          items = c->count();
          shown = c->currentText();
          SetCombo(d, "ComboBox1", 1);
          SetCombo(d, "ComboBox2", 2);
          // Index 3 is the last of the four groups, so every combo has a valid choice.
          SetCombo(d, "ComboBox3", 3);
        },
        true);
    QVERIFY(ok);
    QCOMPARE(caption, QString("hindex export filter"));
    QCOMPARE(items, 4);
    QCOMPARE(shown, QString("AllData/P1"));
    // The form gets back the chosen indices, not the group names.
    QCOMPARE(form.ComboBox1, 1);
    QCOMPARE(form.ComboBox2, 2);
    QCOMPARE(form.ComboBox3, 3);
  }

  void hindex_filter_cancel_is_reported() {
    THinExpFilt form;
    form.groups = {"AllData", "AllData/P1"};
    QVERIFY(!DriveDialog(
        form, [](FormDialog&) {}, false));
  }

  // The tree line form's own value must reach the dialog as a checked box, and the unchecked state
  // must come back.
  void tree_line_dialog_shows_and_returns_the_check_box() {
    TTreeLineDlg form;
    bool shown = false;
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          auto* c = qobject_cast<QCheckBox*>(d.Control("CheckBox1"));
          QVERIFY(c);
          shown = c->isChecked();
          SetCheck(d, "CheckBox1", false);
        },
        true);
    QVERIFY(ok);
    QVERIFY(shown);
    QVERIFY(!form.CheckBox1);
  }
};

QTEST_MAIN(ExportDialogsTest)
#include "export_dialogs_test.moc"
