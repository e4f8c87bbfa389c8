// The shell's windows: the QBox question box and the main window's menu and status area.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QValidator>
#include <QtTest>

#include "app/askvalue.h"
#include "app/menu.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_ui.h"
#include "app/startup.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::EditText;
using velk::testing::SetEdit;

class ShellDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void qbox_shows_its_lines_and_returns_the_edit() {
    QBoxForm form;
    form.caption = "Structure export";
    form.Label1 = "Ploidy level";
    form.Label2 = "of the organism";
    form.Label3 = "(1 or more)";
    form.Edit1 = "2";
    QString shown;
    QStringList labels;
    bool ok = DriveDialog(
        form,
        [&](FormDialog& d) {
          shown = EditText(d, "Edit1");
          for (const char* n : {"Label1", "Label2", "Label3"})
            labels << qobject_cast<QLabel*>(d.Control(n))->text();
          QCOMPARE(d.windowTitle(), QString("Structure export"));
          SetEdit(d, "Edit1", "4");
        },
        true);
    QVERIFY(ok);
    QCOMPARE(shown, QString("2"));
    QCOMPARE(labels, (QStringList{"Ploidy level", "of the organism", "(1 or more)"}));
    QCOMPARE(form.Edit1, std::string("4"));

    // Cancel: not confirmed, the edited text still comes back.
    ok = DriveDialog(
        form, [&](FormDialog& d) { SetEdit(d, "Edit1", "9"); }, false);
    QVERIFY(!ok);
    QCOMPARE(form.Edit1, std::string("9"));
  }

  void symbol_fields_take_one_ascii_character() {
    struct SymbolForm : Form {
      std::string Edit1 = "1";
      std::string Caption() const override { return "Symbols"; }
      void Visit(FormVisitor& v) override { v.Edit("Edit1", "Presence", Edit1, EditKind::Char); }
    } form;
    QVERIFY(DriveDialog(
        form,
        [&](FormDialog& d) {
          auto* e = qobject_cast<QLineEdit*>(d.Control("Edit1"));
          QVERIFY(e);
          QString letter = QString::fromUtf8("\u00e9");
          int pos = 0;
          QCOMPARE(e->validator()->validate(letter, pos), QValidator::Invalid);
          e->clear();
          QTest::keyClicks(e, "+x");
        },
        true));
    QCOMPARE(form.Edit1, std::string("+"));
  }

  // F1 is "Help > Help"; a document the desktop has no program for is reported with its full
  // path (the desktop's opener runs detached, so without this check nothing would be seen).
  void help_key_and_a_missing_viewer() {
    Program program;
    MainWindow window(program);
    QCOMPARE(window.FindAction("&Help > &Help")->shortcut(), QKeySequence(Qt::Key_F1));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("velkhelp.pdf");
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());  // no xdg-mime, no opener
    QVERIFY(!DesktopCanOpen(pdf));
    QtUi ui(&window);
    const std::string error = ui.OpenDocument(pdf.toStdString());
    qputenv("PATH", path);
    const QString expected = "No program to open the document was found.\r\nIt is " +
                             QDir::toNativeSeparators(pdf) + "\r\nOpen it with a PDF viewer.";
    QCOMPARE(QString::fromStdString(error), expected);
  }

  void main_window_caption_status_and_menu() {
    Program program;
    MainWindow window(program);
    window.setWindowTitle(kMainCaption);
    Startup(program, window.ui());
    QCOMPARE(window.windowTitle(), QString("VELK - Velkmark 1.03dev3L"));
    // The status log holds the notice as its one line, after its time.
    const QString log = window.findChild<QPlainTextEdit*>("StatusLog")->toPlainText();
    QVERIFY(!log.contains('\n'));
    QVERIFY(log.endsWith(QString("  ") + kSnapshotNotice));

    QStringList menus;
    for (QAction* a : window.menuBar()->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"&File", "&DataMatrix", "&Analysis", "&Trees",
                                 "&Replicate Analyses", "&Options", "&Help"}));
    // Every table item is in the window, enabled exactly when it has a handler; the hidden
    // developer command is not shown.
    for (const MenuEntry& e : MenuTable()) {
      if (e.separator) continue;
      QAction* a = window.FindAction(QString::fromStdString(e.Key()));
      if (e.hidden) {
        QVERIFY(!a);
        continue;
      }
      QVERIFY2(a, e.Key().c_str());
      QCOMPARE(a->text(), QString::fromStdString(e.path.back()));
      QCOMPARE(a->isEnabled(), e.handler != nullptr);
    }
    QVERIFY(window.FindAction("&Help > &About")->isEnabled());

    // The log toggle renames its item.
    window.RenameMenuItem("&Turn log on", "Turn log off");
    QCOMPARE(window.FindAction("&File > &Turn log on")->text(), QString("Turn log off"));
  }
};

QTEST_MAIN(ShellDialogsTest)
#include "shell_dialogs_test.moc"
