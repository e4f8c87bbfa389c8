// The "Select Similarity Coefficient" dialog, shown as a real Qt dialog.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/forms/similarity.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::EditText;
using velk::testing::SetCheck;
using velk::testing::SetEdit;
using velk::testing::SetRadio;

namespace {

// Reads RadioGroup1_<index>; a missing button counts as unchecked.
bool RadioChecked(FormDialog& d, int index) {
  auto* b = qobject_cast<QRadioButton*>(d.Control(QString("RadioGroup1_%1").arg(index)));
  return b && b->isChecked();
}

// A missing or non-checkbox control counts as unchecked, so a wrong name fails the check rather
// than crashing.
bool Checked(FormDialog& d, const char* name) {
  auto* c = qobject_cast<QCheckBox*>(d.Control(name));
  return c && c->isChecked();
}

}  // namespace

class SimilarityDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void shows_the_form_and_returns_the_edits() {
    TSelCDlg form;
    form.RadioGroup1 = 2;
    form.Edit1 = "6.000000000";
    form.CheckBox1 = false;
    form.CheckBox2 = true;
    QString caption, r, item1, item3, check1, check2;
    bool radio_shown = false, checks_shown = false;
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          caption = d.windowTitle();
          // Only index 2, the form's value, is checked; indices 0 and 3 are not.
          radio_shown = RadioChecked(d, 2) && !RadioChecked(d, 0) && !RadioChecked(d, 3);
          checks_shown = !Checked(d, "CheckBox1") && Checked(d, "CheckBox2");
          r = EditText(d, "Edit1");
          item1 = qobject_cast<QRadioButton*>(d.Control("RadioGroup1_1"))->text();
          item3 = qobject_cast<QRadioButton*>(d.Control("RadioGroup1_3"))->text();
          check1 = qobject_cast<QCheckBox*>(d.Control("CheckBox1"))->text();
          check2 = qobject_cast<QCheckBox*>(d.Control("CheckBox2"))->text();
          // Every kind of control is changed, so each one's write-back to the form is checked
          // below.
          SetRadio(d, "RadioGroup1", 3);
          SetEdit(d, "Edit1", "4.5");
          SetCheck(d, "CheckBox1", true);
          SetCheck(d, "CheckBox2", false);
        },
        true);
    QVERIFY(ok);
    QCOMPARE(caption, QString("Select Similarity Coefficient"));
    QVERIFY(radio_shown);
    QVERIFY(checks_shown);
    QCOMPARE(r, QString("6.000000000"));
    QCOMPARE(item1, QString::fromUtf8("Dice; S\u00f8rensen"));
    QCOMPARE(item3, QString("Nei-Li with R=                     (DOES NOT YET WORK!)"));
    QCOMPARE(check1, QString("Write distance (d=1-s) matrix to analysis file"));
    QCOMPARE(check2, QString("Write distance (d=sqroot(1-s)) matrix to analysis file"));
    QCOMPARE(form.RadioGroup1, 3);
    QCOMPARE(form.Edit1, std::string("4.5"));
    QVERIFY(form.CheckBox1);
    QVERIFY(!form.CheckBox2);
  }

  void cancel_is_reported() {
    TSelCDlg form;
    form.RadioGroup1 = 0;
    // Cancel returns false even after an edit; this test does not check the form's fields.
    const bool ok = DriveDialog(
        form, [&](FormDialog& d) { SetRadio(d, "RadioGroup1", 1); }, false);
    QVERIFY(!ok);
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot.
QTEST_MAIN(SimilarityDialogsTest)
#include "similarity_dialogs_test.moc"
