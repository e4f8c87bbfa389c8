// The import dialog: the form's values show in the controls, each format shows only its own
// controls, and an edit brings the preview (table and text) up to date.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/forms/import.h"
#include "form_test_util.h"

using namespace velk;
using velk::testing::DriveDialog;
using velk::testing::EditText;

namespace {

// Returns a marker text when the control is missing or is not a label, so a missing preview shows
// in a failed comparison rather than crashing.
QString PreviewText(FormDialog& d) {
  auto* l = qobject_cast<QLabel*>(d.Control("preview_text"));
  return l ? l->text() : QString("<no preview_text>");
}

}  // namespace

class ImportDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void the_values_show_and_an_edit_updates_the_preview() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("pops.csv").toStdString();
    {
      QFile f(QString::fromStdString(path));
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Three individuals (A, B, C) under columns name, pop, L1 to L3. The pop column holds North
      // and South, which gives "3 individuals, 3 loci, 2 groups".
      f.write("name,pop,L1,L2,L3\nA,North,1,0,1\nB,North,0,?,1\nC,South,1,1,0\n");
    }
    TImportDlg form(ImportFormat::Table, path);
    ResolvedImportOptions r;
    // ';' does not match the file's commas, so the first preview comes from a wrong split and
    // switching to "," must change it.
    r.delimiter = ';';
    r.individuals_in_rows = true;
    r.header = true;
    r.names = true;
    r.population = "pop";
    r.missing = {"?", "NA"};
    r.unique_names = true;
    // FillFrom copies the resolved options into the form's fields, which the dialog then shows.
    form.FillFrom(r);

    QString delimiter, before, after, corner_cell, first_column;
    bool header = false, unique = false, no_lines = false, no_filter = false;
    QString population, missing;
    DriveDialog(
        form,
        [&](FormDialog& d) {
          auto* combo = qobject_cast<QComboBox*>(d.Control("delimiter"));
          QVERIFY(combo);
          delimiter = combo->currentText();
          header = qobject_cast<QCheckBox*>(d.Control("header"))->isChecked();
          unique = qobject_cast<QCheckBox*>(d.Control("unique-names"))->isChecked();
          population = EditText(d, "population");
          missing = EditText(d, "missing");
          no_lines = d.Control("lines") == nullptr;
          no_filter = d.Control("min-call-rate") == nullptr;
          before = PreviewText(d);
          combo->setCurrentIndex(0);  // ","
          // QTRY_VERIFY keeps processing events while it retries, so a preview refreshed later
          // from the event loop is still seen.
          QTRY_VERIFY(PreviewText(d) != before);
          after = PreviewText(d);
          auto* table = qobject_cast<QTableWidget*>(d.Control("preview"));
          QVERIFY(table);
          QCOMPARE(table->rowCount(), 3);
          // Three columns, not five: with names and population in use, the name and pop columns
          // are left out and only L1 to L3 remain.
          QCOMPARE(table->columnCount(), 3);
          first_column = table->horizontalHeaderItem(0)->text();
          corner_cell = table->item(1, 1)->text();
        },
        true);
    QCOMPARE(delimiter, QString(";"));
    QVERIFY(header);
    QVERIFY(unique);
    QCOMPARE(population, QString("pop"));
    // The list of missing-value texts is shown joined by commas.
    QCOMPARE(missing, QString("?,NA"));
    QVERIFY(no_lines);
    QVERIFY(no_filter);
    QVERIFY2(after.startsWith("3 individuals, 3 loci, 2 groups\n"), qPrintable(after));
    QVERIFY2(after.contains("No problem found"), qPrintable(after));
    QCOMPARE(first_column, QString("L1"));
    QCOMPARE(corner_cell, QString("?"));  // B at L2
    QCOMPARE(form.delimiter, 0);          // the edit reached the form
  }

  void each_format_shows_its_own_controls() {
    struct Case {
      ImportFormat format;
      QStringList shown, hidden;
    };
    // For each format, the controls that must be built and the controls that must not exist.
    const Case cases[] = {
        {ImportFormat::Table,
         {"delimiter", "individuals", "header", "names", "population"},
         {"lines", "min-call-rate"}},
        {ImportFormat::Report,
         {"population", "min-call-rate", "min-reproducibility"},
         {"individuals", "lines"}},
        {ImportFormat::Structure, {"lines", "population", "header"}, {"delimiter", "names"}},
        {ImportFormat::Fstat, {"presence", "absence", "missing"}, {"delimiter", "population"}},
    };
    for (const Case& c : cases) {
      // The file does not exist, yet the controls and the preview are still built.
      TImportDlg form(c.format, "no such file");
      FormDialog d(form);
      for (const QString& name : c.shown) QVERIFY2(d.Control(name), qPrintable(name));
      for (const QString& name : c.hidden) QVERIFY2(!d.Control(name), qPrintable(name));
      QVERIFY(d.Control("preview"));
    }
  }
};

QTEST_MAIN(ImportDialogTest)
#include "import_dialog_test.moc"
