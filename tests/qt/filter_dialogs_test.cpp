// The data removal and missing-data replacement dialogs: a form goes in, the controls show it,
// the person's edits come out; Cancel is not confirmed.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/forms/filter.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::EditText;
using velk::testing::SetEdit;
using velk::testing::SetRadio;

namespace {

// A missing label gives a readable "<no name>" text instead of a null, so the comparison fails
// with a useful message.
QString LabelText(FormDialog& d, const char* name) {
  auto* l = qobject_cast<QLabel*>(d.Control(name));
  return l ? l->text() : QString("<no %1>").arg(name);
}

}  // namespace

class FilterDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void missing_data_dialog_shows_the_percentage_and_takes_two_digits() {
    TMissingDataRemovalDlg form;
    // The form's value must reach the field unchanged.
    form.Edit1 = "18";
    QString shown, title, text, percent;
    bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          title = d.windowTitle();
          shown = EditText(d, "Edit1");
          text = LabelText(d, "Label1");
          percent = LabelText(d, "Label2");
          // Digits only, at most two.
          auto* e = qobject_cast<QLineEdit*>(d.Control("Edit1"));
          QVERIFY(e);
          // The limit of two characters is what cuts the third digit when typing below.
          QCOMPARE(e->maxLength(), 2);
          e->clear();
          // Typing "x4-57": the letter and the minus sign are rejected, 4 and 5 go in, and 7 is
          // dropped because the field is already full, which leaves "45".
          QTest::keyClicks(e, "x4-57");
          QCOMPARE(e->text(), QString("45"));
        },
        true);
    QVERIFY(ok);
    QCOMPARE(title, QString("Data removal..."));
    QCOMPARE(shown, QString("18"));
    QCOMPARE(text, QString("Remove data with more than x% missing data:"));
    QCOMPARE(percent, QString("%"));
    // OK copies the typed text back into the form as a string.
    QCOMPARE(form.Edit1, std::string("45"));

    // The same form is driven again, now with Cancel, which must report false.
    ok = DriveDialog(
        form, [&](FormDialog& d) { SetEdit(d, "Edit1", "9"); }, false);
    QVERIFY(!ok);
  }

  void threshold_dialog_shows_the_prompt_and_takes_any_text() {
    TThresholdRemovalDlg form;
    // The caller sets the prompt, and the dialog must show it word for word.
    form.Label1 = "Remove loci with a band frequency less than";
    form.Edit1 = "5.00";
    QString shown, title, prompt;
    bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          title = d.windowTitle();
          shown = EditText(d, "Edit1");
          prompt = LabelText(d, "Label1");
          QCOMPARE(LabelText(d, "Label2"), QString("%"));
          // SetEdit sets the text directly rather than by keystrokes, so the form should receive
          // exactly this string.
          SetEdit(d, "Edit1", "-2.5");
        },
        true);
    QVERIFY(ok);
    QCOMPARE(title, QString("Data removal"));
    QCOMPARE(shown, QString("5.00"));
    QCOMPARE(prompt, QString("Remove loci with a band frequency less than"));
    QCOMPARE(form.Edit1, std::string("-2.5"));

    ok = DriveDialog(
        form, [&](FormDialog&) {}, false);
    QVERIFY(!ok);
  }

  void replacement_dialog_selects_the_button_and_returns_the_choice() {
    TMissingDataReplacementDlg form;
    // The share choice is shown on button RadioGroup1_2, the third button, which is read below.
    form.RadioGroup1 = TMissingDataReplacementDlg::kShare;
    form.Edit1 = "50";
    bool checked_share = false;
    QString shown, title, third;
    bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          title = d.windowTitle();
          shown = EditText(d, "Edit1");
          auto* b = qobject_cast<QRadioButton*>(d.Control("RadioGroup1_2"));
          QVERIFY(b);
          checked_share = b->isChecked();
          third = b->text();
          // Button index 1 is expected to store kPresences in the form.
          SetRadio(d, "RadioGroup1", 1);
        },
        true);
    QVERIFY(ok);
    QCOMPARE(title, QString("Missing Data Replacement..."));
    QVERIFY(checked_share);
    QCOMPARE(shown, QString("50"));
    QCOMPARE(third, QString("Missing data which will be replaced by presences:"));
    QCOMPARE(form.RadioGroup1, TMissingDataReplacementDlg::kPresences);

    // Back to the share with a new percentage.
    ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          // The second run must open on the choice the first run stored, which is button 1.
          auto* b = qobject_cast<QRadioButton*>(d.Control("RadioGroup1_1"));
          QVERIFY(b && b->isChecked());
          // Index 2 maps back to kShare.
          SetRadio(d, "RadioGroup1", 2);
          SetEdit(d, "Edit1", "25");
        },
        true);
    QVERIFY(ok);
    QCOMPARE(form.RadioGroup1, TMissingDataReplacementDlg::kShare);
    QCOMPARE(form.Edit1, std::string("25"));

    // Even after a new button is picked, Cancel must report that nothing was confirmed.
    ok = DriveDialog(
        form, [&](FormDialog& d) { SetRadio(d, "RadioGroup1", 0); }, false);
    QVERIFY(!ok);
  }

  void a_two_digit_field_keeps_a_longer_value_it_was_filled_with() {
    // After "all presences" the share reads 100: OK without editing must not turn it into 10.
    TMissingDataReplacementDlg form;
    form.RadioGroup1 = TMissingDataReplacementDlg::kShare;
    // "100" is longer than the two digits the field accepts when typing.
    form.Edit1 = "100";
    QString shown;
    // EditText reads the widget itself, so this checks what the dialog shows, not what the form
    // holds.
    QVERIFY(DriveDialog(form, [&](FormDialog& d) { shown = EditText(d, "Edit1"); }, true));
    QCOMPARE(shown, QString("100"));
    QCOMPARE(form.Edit1, std::string("100"));
  }
};

// QTEST_MAIN creates the application and runs each private slot in turn.
QTEST_MAIN(FilterDialogsTest)
#include "filter_dialogs_test.moc"
