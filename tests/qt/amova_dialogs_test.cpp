// The AMOVA dialog shown as a real Qt dialog: the two-level choice appears only when offered,
// and the choices and the permutation count come back from the widgets.
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/forms/amova.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::EditText;
using velk::testing::SetEdit;
using velk::testing::SetRadio;

class AmovaDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // Fields are set on the form before it is shown, read from the widgets while the dialog is open,
  // then changed; the final true presses OK so the changes are copied back into the form.
  void shows_the_form_and_returns_the_edits() {
    TAmovaDlg form;
    // Offering two levels creates the radio button RadioGroup1_1, whose text names `base`, as the
    // comparison below checks.
    form.two_levels_offered = true;
    form.base = "AllData/North";
    form.RadioGroup2 = 1;
    form.Edit1 = "999";
    QString caption, level2, count;
    bool missing_shown = false;
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          caption = d.windowTitle();
          level2 = qobject_cast<QRadioButton*>(d.Control("RadioGroup1_1"))->text();
          // A missing button leaves missing_shown false, so the test fails instead of crashing.
          auto* b = qobject_cast<QRadioButton*>(d.Control("RadioGroup2_1"));
          missing_shown = b && b->isChecked();
          count = EditText(d, "Edit1");
          SetRadio(d, "RadioGroup1", 1);
          SetRadio(d, "RadioGroup2", 0);
          SetEdit(d, "Edit1", "4999");
        },
        true);
    QVERIFY(ok);
    QCOMPARE(caption, QString("AMOVA"));
    QCOMPARE(level2,
             QString("Sub-populations within populations (two levels below AllData/North)"));
    QVERIFY(missing_shown);
    QCOMPARE(count, QString("999"));
    QCOMPARE(form.RadioGroup1, 1);
    QCOMPARE(form.RadioGroup2, 0);
    QCOMPARE(form.Edit1, std::string("4999"));
  }

  // With the form left at its defaults, only the first RadioGroup1 button is created.
  void one_level_only_without_sub_groups() {
    TAmovaDlg form;
    // has_second starts true so the test passes only if the lookup ran and found nothing.
    bool has_second = true, has_first = false;
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          has_first = d.Control("RadioGroup1_0") != nullptr;
          has_second = d.Control("RadioGroup1_1") != nullptr;
        },
        false);
    QVERIFY(!ok);
    QVERIFY(has_first);
    QVERIFY(!has_second);
  }
};

QTEST_MAIN(AmovaDialogsTest)
#include "amova_dialogs_test.moc"
