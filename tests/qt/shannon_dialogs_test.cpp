// The Shannon dialogs: scaling preferences and replicate settings, shown as real Qt dialogs.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/forms/shannon.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::EditText;
using velk::testing::SetCheck;
using velk::testing::SetEdit;
using velk::testing::SetRadio;

namespace {

// Radio buttons are named "<group>_<index>". A missing button counts as unchecked rather than
// crashing, so a wrong name fails the check.
bool RadioChecked(FormDialog& d, const QString& name, int index) {
  auto* b = qobject_cast<QRadioButton*>(d.Control(QString("%1_%2").arg(name).arg(index)));
  return b && b->isChecked();
}

}  // namespace

class ShannonDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void scaling_dialog_shows_the_form_and_returns_the_edits() {
    TShScaleDlg form;
    form.RadioGroup2 = 1;
    form.RadioGroup1 = 3;
    form.MaskEdit1 = "3.500000000";
    bool shown_ok = false;
    QString caption, group1, item3, a;
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          caption = d.windowTitle();
          // Index 0 of RadioGroup1 must also be unchecked, so only the form's own choice is shown
          // checked.
          shown_ok = RadioChecked(d, "RadioGroup2", 1) && RadioChecked(d, "RadioGroup1", 3) &&
                     !RadioChecked(d, "RadioGroup1", 0);
          group1 = qobject_cast<QGroupBox*>(d.Control("RadioGroup1"))->title();
          item3 = qobject_cast<QRadioButton*>(d.Control("RadioGroup1_3"))->text();
          a = EditText(d, "MaskEdit1");
          SetRadio(d, "RadioGroup2", 0);
          SetRadio(d, "RadioGroup1", 2);
          // After confirmation these three edits must come back in the form as 0, 2 and "7.25".
          SetEdit(d, "MaskEdit1", "7.25");
        },
        true);
    QVERIFY(ok);
    QVERIFY(shown_ok);
    QCOMPARE(caption, QString("Shannon's index scaling preferences"));
    QCOMPARE(group1, QString("Shannon's index is calculated with logarithm to base... "));
    QCOMPARE(item3, QString("other (i.e., logA x). A ="));
    QCOMPARE(a, QString("3.500000000"));
    QCOMPARE(form.RadioGroup2, 0);
    QCOMPARE(form.RadioGroup1, 2);
    QCOMPARE(form.MaskEdit1, std::string("7.25"));
  }

  // Even a cancelled dialog writes its controls back: the form's RadioGroup1 becomes 1 although
  // `ok` is false.
  void scaling_dialog_cancel_still_returns_the_state() {
    TShScaleDlg form;
    const bool ok = DriveDialog(
        form, [&](FormDialog& d) { SetRadio(d, "RadioGroup1", 1); }, false);
    QVERIFY(!ok);
    QCOMPARE(form.RadioGroup1, 1);
  }

  void replicate_dialog_shows_counts_and_accepts_digits_only() {
    TReplicateSettingsBox form;
    form.sh_rep_box = "300000";
    form.bs_repl_box = "1000";
    form.jc_repl_box = "100";
    form.tr_repl_box = "100";
    form.CheckBox1 = true;
    QString caption, sh, tr;
    bool checked = false;
    int sh_max = 0, tr_max = 0;
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          caption = d.windowTitle();
          sh = EditText(d, "sh_rep_box");
          tr = EditText(d, "tr_repl_box");
          checked = qobject_cast<QCheckBox*>(d.Control("CheckBox1"))->isChecked();
          auto* bs = qobject_cast<QLineEdit*>(d.Control("bs_repl_box"));
          sh_max = qobject_cast<QLineEdit*>(d.Control("sh_rep_box"))->maxLength();
          // The two limits differ: 7 characters for sh_rep_box and 6 for tr_repl_box.
          tr_max = qobject_cast<QLineEdit*>(d.Control("tr_repl_box"))->maxLength();
          // Typed by a person: letters and signs are refused, at most 7 digits.
          bs->clear();
          // Of "12a-3.4" only the digits pass, so the field ends as "1234".
          QTest::keyClicks(bs, "12a-3.4");
          auto* jc = qobject_cast<QLineEdit*>(d.Control("jc_repl_box"));
          jc->clear();
          // Nine digits typed, but the 7-digit limit keeps "1234567".
          QTest::keyClicks(jc, "123456789");
          SetCheck(d, "CheckBox1", false);
        },
        true);
    QVERIFY(ok);
    QCOMPARE(caption, QString("Replicate Analyses Settings"));
    QCOMPARE(sh, QString("300000"));
    QCOMPARE(tr, QString("100"));
    QVERIFY(checked);
    QCOMPARE(sh_max, 7);
    QCOMPARE(tr_max, 6);
    QCOMPARE(form.bs_repl_box, std::string("1234"));
    QCOMPARE(form.jc_repl_box, std::string("1234567"));
    QCOMPARE(form.CheckBox1, false);
    // A field left untouched comes back unchanged.
    QCOMPARE(form.sh_rep_box, std::string("300000"));
  }

  void replicate_dialog_cancel_still_returns_the_fields() {
    TReplicateSettingsBox form;
    form.tr_repl_box = "5";
    const bool ok = DriveDialog(
        form, [&](FormDialog& d) { SetEdit(d, "tr_repl_box", ""); }, false);
    QVERIFY(!ok);
    QCOMPARE(form.tr_repl_box, std::string(""));
  }
};

QTEST_MAIN(ShannonDialogsTest)
#include "shannon_dialogs_test.moc"
