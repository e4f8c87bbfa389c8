// No keystroke destroys data: in a question whose one answer empties a file or removes data,
// Escape, the window's close control and Enter give the other answer; a dialog whose "OK"
// removes data is not confirmed by Enter.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "app/forms/filter.h"
#include "app/forms/similarity.h"
#include "app/qt/form_dialog.h"
#include "app/qt/qt_ui.h"
#include "form_test_util.h"

using namespace velk;

namespace {

enum class Key { Escape, Enter, Close };

// Shows a Yes/No box set up as QtUi sets it, does `key` to it and returns the answer.
Answer AnswerBoxWith(std::optional<Answer> safe, Key key) {
  QMessageBox box;
  box.setText("Append data to file rather than rewriting file?");
  SetMessageButtons(box, Buttons::YesNo, safe);
  QTimer::singleShot(0, [&] {
    if (key == Key::Escape) QTest::keyClick(&box, Qt::Key_Escape);
    if (key == Key::Enter) QTest::keyClick(&box, Qt::Key_Return);
    if (key == Key::Close) box.close();
  });
  return MessageAnswer(box.exec(), Buttons::YesNo, safe);
}

// Shows the form's dialog, presses Enter in its field, then Escape when the dialog is still
// open; true when the dialog ended confirmed.
bool EnterInField(Form& form) {
  bool open_after_enter = false;
  velk::testing::WhenDialogOpens([&] {
    auto* dialog = qobject_cast<FormDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    auto* edit = dialog->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    open_after_enter = dialog->isVisible();
    if (open_after_enter) QTest::keyClick(edit, Qt::Key_Escape);
  });
  const bool ok = ShowFormDialog(form, nullptr);
  return ok && !open_after_enter;
}

}  // namespace

class SafeAnswersTest : public QObject {
  Q_OBJECT
 private slots:
  void every_key_gives_the_safe_answer() {
    for (Answer safe : {Answer::Yes, Answer::No}) {
      for (Key key : {Key::Escape, Key::Enter, Key::Close}) {
        QCOMPARE(static_cast<int>(AnswerBoxWith(safe, key)), static_cast<int>(safe));
      }
    }
  }

  void a_question_without_a_safe_answer_is_declined_by_escape() {
    QCOMPARE(static_cast<int>(AnswerBoxWith(std::nullopt, Key::Escape)),
             static_cast<int>(Answer::No));
  }

  void enter_does_not_confirm_a_removal_dialog() {
    TMissingDataRemovalDlg missing;
    missing.Edit1 = "18";
    QVERIFY(!EnterInField(missing));
    TThresholdRemovalDlg band;
    band.Label1 = "Remove loci with a band frequency less than";
    band.Edit1 = "5.00";
    QVERIFY(!EnterInField(band));
    // A dialog that only sets options is still confirmed by Enter.
    TSelCDlg settings;
    QVERIFY(EnterInField(settings));
  }
};

QTEST_MAIN(SafeAnswersTest)
#include "safe_answers_test.moc"
