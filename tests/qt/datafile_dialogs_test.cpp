// The "File Parameter Selection" dialog: the settings go in, the controls show them, the
// person's edits come out into the settings however the dialog is closed; "Ambiguity negative"
// is offered only when saving.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/forms/file_params.h"
#include "app/program.h"
#include "app/qt/qt_ui.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::EditText;
using velk::testing::SetCheck;
using velk::testing::SetEdit;
using velk::testing::SetRadio;

namespace {

// Runs ShowFileParameters with the real dialog; `edit` acts on it, then OK or Cancel is pressed.
bool DriveFileParameters(Program& p, bool saving, const std::function<void(FormDialog&)>& edit,
                         bool press_ok) {
  // The callback is registered before ShowFileParameters, which holds the dialog open until a
  // button closes it; the callback then finds it as the active modal widget.
  velk::testing::WhenDialogOpens([&] {
    auto* dialog = qobject_cast<FormDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    edit(*dialog);
    // A QVERIFY inside `edit` returns only from `edit`, so its failure is caught here and no
    // button is pressed.
    if (QTest::currentTestFailed()) return;
    auto* button = dialog->findChild<QPushButton*>(press_ok ? "OKBtn" : "CancelBtn");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
  });
  QtUi ui(nullptr);
  // Returns true for OK and false for Cancel, as the tests below check.
  return ShowFileParameters(p, ui, saving);
}

// Reads either a check box or a radio button by name; an unknown name or another widget type reads
// as unchecked.
bool Checked(FormDialog& d, const char* name) {
  if (auto* c = qobject_cast<QCheckBox*>(d.Control(name))) return c->isChecked();
  if (auto* r = qobject_cast<QRadioButton*>(d.Control(name))) return r->isChecked();
  return false;
}

}  // namespace

class DataFileDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void the_settings_go_in_and_the_edits_come_out() {
    Program p;
    // Each setting is chosen away from what the checks expect from defaults, so the controls prove
    // they show the settings: IndivInColumns false appears as RadioGroup1_0 checked.
    p.settings.IndivInColumns = false;
    p.settings.LocusHeader = true;
    p.settings.DelimitedData = false;
    p.settings.AmbiguitySymbol = 'n';
    p.settings.EndOfDataSymbol = '#';
    QString title, presence, ambiguity, end_symbol, remark_open, remark_close, note;
    // The flags start opposite to their expected values, so they pass only if the callback
    // assigned them.
    bool rows = false, columns = true, indiv = false, loci = false, delimited = true,
         groups = false, negative_hidden = false;
    QString radio_caption;
    const bool ok = DriveFileParameters(
        p, false,
        [&](FormDialog& d) {
          title = d.windowTitle();
          rows = Checked(d, "RadioGroup1_0");
          columns = Checked(d, "RadioGroup1_1");
          if (auto* box = qobject_cast<QGroupBox*>(d.Control("RadioGroup1")))
            radio_caption = box->title();
          indiv = Checked(d, "CheckBox1");
          loci = Checked(d, "CheckBox2");
          delimited = Checked(d, "CheckBox3");
          groups = Checked(d, "CheckBox4");
          presence = EditText(d, "Edit1");
          ambiguity = EditText(d, "Edit3");
          remark_open = EditText(d, "Edit4");
          remark_close = EditText(d, "Edit5");
          end_symbol = EditText(d, "Edit6");
          if (auto* l = qobject_cast<QLabel*>(d.Control("Label2"))) note = l->text();
          // CheckBox5 exists even when not saving, but is hidden.
          auto* negative = d.Control("CheckBox5");
          QVERIFY(negative);
          negative_hidden = negative->isHidden();
          // One character at most in a symbol field.
          auto* e = qobject_cast<QLineEdit*>(d.Control("Edit2"));
          QVERIFY(e);
          e->clear();
          QTest::keyClicks(e, "ab");
          QCOMPARE(e->text(), QString("a"));
          // Choosing the second radio button turns into IndivInColumns true.
          SetRadio(d, "RadioGroup1", 1);
          SetCheck(d, "CheckBox3", true);
          SetCheck(d, "CheckBox4", false);
          SetEdit(d, "Edit1", "+");
        },
        true);
    QVERIFY(ok);
    QCOMPARE(title, QString("File Parameter Selection"));
    QCOMPARE(radio_caption, QString("Individuals in ..."));
    QVERIFY(rows);
    QVERIFY(!columns);
    QVERIFY(indiv);
    QVERIFY(loci);
    QVERIFY(!delimited);
    QVERIFY(groups);
    // Presence "1" and the remark braces come from a default Program, not from the settings set
    // above.
    QCOMPARE(presence, QString("1"));
    QCOMPARE(ambiguity, QString("n"));
    QCOMPARE(remark_open, QString("{"));
    QCOMPARE(remark_close, QString("}"));
    QCOMPARE(end_symbol, QString("#"));
    QCOMPARE(note, QString("NB: The input file ought not contain the characters '<' or '>'."));
    QVERIFY(negative_hidden);
    // The edits are now the settings.
    QVERIFY(p.settings.IndivInColumns);
    QVERIFY(p.settings.DelimitedData);
    QVERIFY(!p.settings.IncludeGroups);
    QCOMPARE(p.settings.PresenceSymbol, '+');
    QCOMPARE(p.settings.AbsenceSymbol, 'a');
    // Edit3 was not edited, so the 'n' shown goes back unchanged.
    QCOMPARE(p.settings.AmbiguitySymbol, 'n');
  }

  // Cancel still writes the fields into the settings: the cleared Edit6 becomes '\0' and CheckBox2
  // sets LocusHeader.
  void cancel_keeps_the_edits_as_settings() {
    Program p;
    const bool ok = DriveFileParameters(
        p, false,
        [&](FormDialog& d) {
          SetEdit(d, "Edit6", "");
          SetCheck(d, "CheckBox2", true);
        },
        false);
    QVERIFY(!ok);
    QCOMPARE(p.settings.EndOfDataSymbol, '\0');  // an empty field
    QVERIFY(p.settings.LocusHeader);
  }

  // The window's close control confirms like "OK"; Escape cancels like "Cancel". Either way
  // the fields become the settings.
  void close_control_confirms_and_escape_cancels() {
    struct Case {
      bool escape;
      char presence;
      bool expected;
    };
    // Closing the window yields true, Escape yields false; the presence symbol typed is stored in
    // both cases.
    for (const Case c : {Case{false, '+', true}, Case{true, 'p', false}}) {
      Program p;
      velk::testing::WhenDialogOpens([&] {
        auto* dialog = qobject_cast<FormDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The char becomes a one-character string for the field.
        SetEdit(*dialog, "Edit1", QString(QChar(c.presence)));
        // If SetEdit failed, the dialog is neither closed nor escaped.
        if (QTest::currentTestFailed()) return;
        if (c.escape)
          QTest::keyClick(dialog, Qt::Key_Escape);
        else
          dialog->close();
      });
      QtUi ui(nullptr);
      QCOMPARE(ShowFileParameters(p, ui, false), c.expected);
      QCOMPARE(p.settings.PresenceSymbol, c.presence);
    }
  }

  // Saving shows CheckBox5; checking it and pressing OK sets AmbiguityNegative.
  void saving_offers_ambiguity_negative() {
    Program p;
    bool hidden = true;
    const bool ok = DriveFileParameters(
        p, true,
        [&](FormDialog& d) {
          auto* negative = qobject_cast<QCheckBox*>(d.Control("CheckBox5"));
          QVERIFY(negative);
          hidden = negative->isHidden();
          QCOMPARE(negative->text(), QString("Ambiguity negative"));
          negative->setChecked(true);
        },
        true);
    QVERIFY(ok);
    QVERIFY(!hidden);
    QVERIFY(p.settings.AmbiguityNegative);
  }
};

// QTEST_MAIN supplies main, and the .moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(DataFileDialogsTest)
#include "datafile_dialogs_test.moc"
