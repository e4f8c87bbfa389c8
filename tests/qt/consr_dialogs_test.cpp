// The "Consensus & R-support Options" dialog shown as a real Qt dialog.
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include "app/forms/consr.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::EditText;
using velk::testing::SetCheck;
using velk::testing::SetEdit;

class ConsRDialogTest : public QObject {
  Q_OBJECT
 private slots:
  // Seven masked fields are seeded, three are read back from the widgets, and three controls are
  // then changed before OK.
  void shows_the_settings_and_returns_the_edits() {
    TConsRDlg form;
    form.MaskEdit1 = "70";
    form.MaskEdit2 = "100";
    form.MaskEdit3 = "1";
    form.MaskEdit4 = "10000";
    form.MaskEdit5 = "2";
    form.MaskEdit6 = "50";
    form.MaskEdit7 = "1000000";
    QString caption, mr, rx, to;
    bool stop = false;
    const bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          caption = d.windowTitle();
          mr = EditText(d, "MaskEdit1");
          rx = EditText(d, "MaskEdit7");
          to = EditText(d, "MaskEdit4");
          stop = qobject_cast<QCheckBox*>(d.Control("CheckBox3"))->isChecked();
          // When the environment variable is set, a picture of the open dialog is saved to the
          // path it holds; the checks are unaffected.
          if (qEnvironmentVariableIsSet("VELK_DIALOG_SHOT"))
            d.grab().save(qEnvironmentVariable("VELK_DIALOG_SHOT"));
          SetEdit(d, "MaskEdit3", "10");
          // A non-numeric text passes through the masked field unchanged into form.MaskEdit2.
          SetEdit(d, "MaskEdit2", "abc");
          SetCheck(d, "CheckBox2", false);
        },
        true);
    QVERIFY(ok);
    QCOMPARE(caption, QString("Consensus & R-support Options"));
    QCOMPARE(mr, QString("70"));
    QCOMPARE(rx, QString("1000000"));
    QCOMPARE(to, QString("10000"));
    // CheckBox3 was never set on the form, so this checks the state the dialog shows for it on its
    // own.
    QVERIFY(stop);
    QCOMPARE(form.MaskEdit3, std::string("10"));
    QCOMPARE(form.MaskEdit2, std::string("abc"));  // the command rejects it, not the field
    QVERIFY(!form.CheckBox2);
  }

  void cancel_reports_cancel() {
    TConsRDlg form;
    // An empty callback and false press Cancel straight away.
    QVERIFY(!DriveDialog(
        form, [](FormDialog&) {}, false));
  }
};

QTEST_MAIN(ConsRDialogTest)
#include "consr_dialogs_test.moc"
