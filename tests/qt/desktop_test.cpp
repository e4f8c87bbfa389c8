// The desktop program's conveniences, offscreen: the standard keys, the toolbar over the menu's
// actions, loading by drop and from the recent files (each with its File Parameter Selection),
// the title's file name and change mark, the session's status log, what is remembered between
// runs and "Restore Default Settings", and the viewers' keys (close, find, copy).
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>

#include "app/menu.h"
#include "app/messages.h"
#include "app/qt/analysis_view.h"
#include "app/qt/data_view.h"
#include "app/qt/desk.h"
#include "app/qt/form_dialog.h"
#include "app/qt/main_window.h"
#include "app/qt/pcoa_plot.h"
#include "app/qt/scene_export.h"
#include "app/qt/tree_view.h"
#include "app/run_record.h"
#include "app/startup.h"

using namespace velk;

namespace {

// Individuals in columns with their names in a header line: the default File Parameter
// Selection reads it.
void WriteDataFile(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("Ann Bob Cid Dee\r\n1 0 1 1\r\n0 1 1 0\r\n1 1 0 0\r\n");
}

// Answers the next File Parameter Selection dialog once it is open: `look` sees it, then OK is
// pressed.
void AnswerFileParameters(std::function<void(FormDialog&)> look = {}) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, look] {
    auto* dialog = qobject_cast<FormDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    QCOMPARE(dialog->windowTitle(), QString("File Parameter Selection"));
    if (look) look(*dialog);
    auto* ok = dialog->findChild<QPushButton*>("OKBtn");
    QVERIFY(ok);
    ok->click();
  });
  timer->start();
}

QString EditText(FormDialog& d, const char* name) {
  auto* e = qobject_cast<QLineEdit*>(d.Control(name));
  return e ? e->text() : QString();
}

// The texts of a figure's legend, tick labels and title.
QStringList FigureTexts(QGraphicsScene& scene, int kind) {
  QStringList texts;
  for (QGraphicsItem* item : scene.items())
    if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item))
      if (item->data(0).toInt() == kind) texts << t->text();
  return texts;
}

// Every export of a figure holds the texts the figure drew: the PNG has ink where each sits,
// at the size asked for; the SVG and PDF keep them as text.
void CheckExports(const FigureDrawer& draw, const QStringList& wanted) {
  const FigureSettings settings{100, 80, 300, 10};
  QGraphicsScene scene;
  QRectF source, target;
  DrawFigure(draw, settings, scene, &source, &target);
  // Text comes out at the size asked for: the font's pixels times the fitting.
  const QList<QGraphicsItem*> items = scene.items();
  QGraphicsSimpleTextItem* sample = nullptr;
  for (QGraphicsItem* item : items)
    if (item->data(0).toInt() == kLegendItem)
      if ((sample = dynamic_cast<QGraphicsSimpleTextItem*>(item))) break;
  QVERIFY(sample);
  const double scale = target.width() / source.width();
  const double on_paper = sample->font().pixelSize() * scale;
  QVERIFY2(std::abs(on_paper - 10.0 / 72 * 300) < 0.06 * 10.0 / 72 * 300,
           qPrintable(QString::number(on_paper)));

  QTemporaryDir dir;
  const QString png = dir.filePath("f.png"), svg = dir.filePath("f.svg"),
                pdf = dir.filePath("f.pdf");
  for (const QString& path : {png, svg, pdf})
    QCOMPARE(ExportFigure(draw, settings, path), QString());

  const QImage image(png);
  QCOMPARE(image.size(), QSize(1181, 945));  // 100 x 80 mm at 300 dpi
  QCOMPARE(image.dotsPerMeterX(), 11811);
  int checked = 0;
  for (QGraphicsItem* item : items) {
    auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item);
    if (!t || !wanted.contains(t->text())) continue;
    const QRectF r = t->sceneBoundingRect();
    const QRect at = QRectF(target.left() + (r.left() - source.left()) * scale,
                            target.top() + (r.top() - source.top()) * scale, r.width() * scale,
                            r.height() * scale)
                         .toAlignedRect();
    QVERIFY2(image.rect().contains(at), qPrintable(t->text()));  // nothing cut
    int ink = 0;
    for (int y = at.top(); y <= at.bottom(); ++y)
      for (int x = at.left(); x <= at.right(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(ink > at.width() * at.height() / 50, qPrintable(t->text()));
    ++checked;
  }
  QVERIFY(checked >= wanted.size());

  QFile file(svg);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString svg_text = QString::fromUtf8(file.readAll());
  for (const QString& w : wanted) QVERIFY2(svg_text.contains(">" + w + "<"), qPrintable(w));
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  QVERIFY(text.waitForFinished(20000));
  const QString pdf_text = QString::fromUtf8(text.readAllStandardOutput());
  for (const QString& w : wanted) QVERIFY2(pdf_text.contains(w), qPrintable(w));
}

// Shows the window, makes it active (window shortcuts need that) and types `keys`.
void Type(QWidget& w, const QKeySequence& keys) {
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
  QTest::keySequence(target, keys);
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Never the person's own settings.
    QVERIFY(settings_dir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_.path());
  }

  void standard_keys_in_the_menus() {
    Program program;
    MainWindow window(program);
    const std::pair<const char*, const char*> keys[] = {
        {"&File > &Load", "Ctrl+O"},
        {"&File > &Save DataMatrix", "Ctrl+S"},
        {"&File > E&xit", "Ctrl+Q"},
        {"&Help > &Help", "F1"},
    };
    for (const auto& [key, sequence] : keys) {
      QAction* a = window.FindAction(key);
      QVERIFY2(a, key);
      QCOMPARE(a->shortcut(), QKeySequence(sequence));
    }
  }

  // The toolbar holds the menu's own actions, in order, each with an icon; our drawings exist
  // for themes that lack one.
  void toolbar_over_the_menu_actions() {
    Program program;
    MainWindow window(program);
    const char* keys[] = {"&File > &Load",
                          "&File > &Save DataMatrix",
                          "&DataMatrix > &View Data Matrix",
                          "&Analysis > Stan&dard Similarity",
                          "&Trees > &UPGMA (multifurcating)",
                          "&Trees > View &Tree File...",
                          "&Analysis > &Principal Coordinates (PCoA)",
                          "&File > &View Analysis File"};
    QList<QAction*> tools;
    for (QAction* a : window.toolbar()->actions())
      if (!a->isSeparator()) tools << a;
    QCOMPARE(tools.size(), 8);
    for (int k = 0; k < 8; ++k) {
      QCOMPARE(tools[k], window.FindAction(keys[k]));
      QVERIFY2(!tools[k]->icon().isNull(), keys[k]);
    }
    for (const char* own :
         {"load", "save", "data", "similarity", "upgma", "tree", "pcoa", "analysis"}) {
      const QIcon icon = OwnIcon(own);
      QVERIFY2(!icon.isNull(), own);
      const QImage image = icon.pixmap(24, 24).toImage();
      int ink = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 0;
      QVERIFY2(ink > 40, own);  // a drawing, not an empty square
    }
  }

  // A dropped file goes through "Load" with its dialog; the toolbar rests while it runs; the
  // file joins the recent files with the File Parameter Selection it was loaded with, and the
  // title names it, with "*" once the data set differs from it.
  void drop_recent_files_and_title() {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.txt"), second = dir.filePath("second.txt");
    WriteDataFile(first);
    WriteDataFile(second);
    const QString old_cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Program program;
    MainWindow window(program);
    window.show();

    program.settings.AmbiguitySymbol = '-';
    bool toolbar_rested = false;
    AnswerFileParameters([&](FormDialog& d) {
      toolbar_rested = !window.toolbar()->isEnabled();
      QCOMPARE(EditText(d, "Edit3"), QString("-"));
    });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(first)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    QTRY_VERIFY(program.data.DataLoaded);
    QVERIFY(toolbar_rested);
    QVERIFY(window.toolbar()->isEnabled());
    QCOMPARE(program.data.IndivCount, 4u);
    QCOMPARE(window.windowTitle(), QString("first.txt - ") + kMainCaption);

    // The second file with other symbols.
    program.settings.AmbiguitySymbol = '?';
    AnswerFileParameters();
    window.LoadFile(second);
    QCOMPARE(window.windowTitle(), QString("second.txt - ") + kMainCaption);
    QList<QAction*> recent = window.recent_menu()->actions();
    QCOMPARE(recent.size(), 2);
    QVERIFY(recent[0]->text().endsWith("second.txt"));
    QVERIFY(recent[1]->text().endsWith("first.txt"));

    // Any change of the data set marks the title.
    NoteFilter(program, "Loci removed");
    window.Run(*FindCommand({"&DataMatrix", "&View Data Matrix"}));
    QCOMPARE(window.windowTitle(), QString("second.txt* - ") + kMainCaption);

    // The recent first file comes back with its own File Parameter Selection.
    QString shown;
    AnswerFileParameters([&](FormDialog& d) { shown = EditText(d, "Edit3"); });
    recent[1]->trigger();
    QCOMPARE(shown, QString("-"));
    QCOMPARE(window.windowTitle(), QString("first.txt - ") + kMainCaption);
    QVERIFY(window.recent_menu()->actions()[0]->text().endsWith("first.txt"));
    QDir::setCurrent(old_cwd);
  }

  // Only the desktop program remembers: a window that was never told to remember writes
  // nothing; one that was brings back the recent files, the File Parameter Selection and the
  // last folder in the next run, and "Restore Default Settings" forgets them all.
  void remembered_between_runs_and_restored() {
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.txt");
    WriteDataFile(file);
    {
      Program program;
      MainWindow window(program);
      AnswerFileParameters();
      window.LoadFile(file);
      QVERIFY(program.data.DataLoaded);
      window.close();
    }
    QVERIFY(ReadRecentFiles(*DeskSettings()).empty());
    {
      Program program;
      MainWindow window(program);
      window.RestoreState();
      program.settings.EndOfDataSymbol = '#';
      window.qt_ui().last_folder = dir.path();
      AnswerFileParameters();
      window.LoadFile(file);
      window.close();
    }
    {
      Program program;
      MainWindow window(program);
      window.RestoreState();
      QCOMPARE(program.settings.EndOfDataSymbol, '#');
      QCOMPARE(window.qt_ui().last_folder, dir.path());
      QCOMPARE(window.recent_menu()->actions().size(), 1);
      const std::vector<RecentFile> recent = ReadRecentFiles(*DeskSettings());
      QCOMPARE(recent.size(), size_t(1));
      QCOMPARE(recent[0].path, QFileInfo(file).absoluteFilePath());
      QCOMPARE(recent[0].params.value("EndOfData").toString(), QString("#"));

      window.RestoreDefaults();
      QCOMPARE(program.settings.EndOfDataSymbol, Settings{}.EndOfDataSymbol);
      QVERIFY(window.qt_ui().last_folder.isEmpty());
      QVERIFY(window.recent_menu()->actions().isEmpty());
      QVERIFY(!window.recent_menu()->isEnabled());
      QVERIFY(DeskSettings()->allKeys().isEmpty());
    }
  }

  // The recent list keeps the newest first, once each, eight at most; the File Parameter
  // Selection survives the trip through the map, an empty symbol field included.
  void recent_list_and_parameters() {
    std::vector<RecentFile> files;
    for (int k = 0; k < 10; ++k) AddRecentFile(files, {QString("f%1").arg(k), {}});
    AddRecentFile(files, {"f5", {}});
    QCOMPARE(files.size(), size_t(kMaxRecentFiles));
    QStringList paths;
    for (const auto& f : files) paths << f.path;
    QCOMPARE(paths, (QStringList{"f5", "f9", "f8", "f7", "f6", "f4", "f3", "f2"}));

    Settings s;
    s.IndivInColumns = false;
    s.LocusHeader = true;
    s.IncludeGroups = false;
    s.PresenceSymbol = '+';
    s.OpenRemarkSymbol = '\0';
    s.AmbiguityNegative = true;
    Settings back;
    FileParamsFromMap(FileParamsToMap(s), back);
    QCOMPARE(back.IndivInColumns, false);
    QCOMPARE(back.LocusHeader, true);
    QCOMPARE(back.IncludeGroups, false);
    QCOMPARE(back.PresenceSymbol, '+');
    QCOMPARE(back.OpenRemarkSymbol, '\0');
    QCOMPARE(back.AmbiguityNegative, true);
    QCOMPARE(back.AbsenceSymbol, s.AbsenceSymbol);
  }

  // Every line of the session stays in the log with its time; the newest is in the status bar;
  // the log saves with CR LF lines.
  void status_log_keeps_the_session() {
    Program program;
    MainWindow window(program);
    Startup(program, window.ui());
    for (int k = 1; k <= 8; ++k) StatusMessage(program, window.ui(), "line " + std::to_string(k));
    const QStringList lines = window.status_log()->toPlainText().split('\n');
    QCOMPARE(lines.size(), 9);
    const QRegularExpression timed("^\\d\\d:\\d\\d:\\d\\d  (.*)$");
    QCOMPARE(timed.match(lines[0]).captured(1), QString(kSnapshotNotice));
    for (int k = 1; k <= 8; ++k)
      QCOMPARE(timed.match(lines[k]).captured(1), QString("line %1").arg(k));
    QCOMPARE(window.statusBar()->currentMessage(), QString("line 8"));
    // The Part's six lines are what they were.
    QCOMPARE(program.status[5], std::string("line 8"));

    QTemporaryDir dir;
    const QString path = dir.filePath("session.txt");
    QVERIFY(window.SaveLog(path).isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    QCOMPARE(saved.count("\r\n"), 9);
    QVERIFY(saved.contains("  line 8\r\n"));
  }

  // Escape and Ctrl+W close every viewer; Escape first closes an open find field.
  void viewers_close_with_escape_and_ctrl_w() {
    Program program;
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
      DataView data(program);
      AnalysisView analysis;
      TreeView tree(program);
      for (QWidget* w : {static_cast<QWidget*>(&data), static_cast<QWidget*>(&analysis),
                         static_cast<QWidget*>(&tree)}) {
        Type(*w, keys);
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + " " + keys.toString()));
      }
    }
    AnalysisView analysis;
    Type(analysis, QKeySequence::Find);
    QVERIFY(analysis.find_field()->isVisible());
    QTest::keyClick(analysis.find_field(), Qt::Key_Escape);
    QVERIFY(!analysis.find_field()->isVisible());
    QVERIFY(analysis.isVisible());
  }

  void analysis_view_finds_text() {
    QTemporaryDir dir;
    const QString path = dir.filePath("analysis.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("alpha\r\nbeta one\r\ngamma\r\nbeta two\r\n");
    f.close();
    AnalysisView view;
    view.Follow(path);
    Type(view, QKeySequence::Find);
    QVERIFY(view.find_field()->hasFocus());
    QTest::keyClicks(view.find_field(), "beta");
    QTest::keyClick(view.find_field(), Qt::Key_Return);
    QCOMPARE(view.text()->textCursor().blockNumber(), 1);
    QTest::keyClick(view.find_field(), Qt::Key_Return);
    QCOMPARE(view.text()->textCursor().blockNumber(), 3);
    QTest::keyClick(view.find_field(), Qt::Key_Return);  // round past the end
    QCOMPARE(view.text()->textCursor().blockNumber(), 1);
    QVERIFY(!view.FindText("delta"));
  }

  // Ctrl+C copies the selected range with the names; Ctrl+F finds individuals, then loci.
  void data_view_copies_ranges_and_finds_names() {
    Program program;
    DataSet& d = program.data;
    const std::vector<std::string> rows = {"101", "0?1", "110"};
    d.IndivCount = 3;
    d.LocusCount = 3;
    d.DataMatrix.assign(9, 0);
    for (unsigned i = 1; i <= 3; ++i)
      for (unsigned l = 1; l <= 3; ++l) {
        const char c = rows[i - 1][l - 1];
        d.SetCell(i, l, c == '1' ? kPresent : c == '0' ? kAbsent : kMissing);
      }
    d.IndivLabels = {"Ann", "Bob", "Cid"};
    d.LocusLabels = {"L1", "L2", "Lx"};
    d.DataLoaded = true;
    DataView view(program);
    QTableView* t = view.table();
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const auto model = view.model();
    t->selectionModel()->select(QItemSelection(model->index(1, 1), model->index(2, 2)),
                                QItemSelectionModel::ClearAndSelect);
    t->selectionModel()->setCurrentIndex(model->index(1, 1), QItemSelectionModel::NoUpdate);
    // Expected from the rows above, cells of Bob and Cid at L2 and Lx.
    QString expected = "\tL2\tLx\n";
    for (int r : {1, 2}) {
      expected += QString::fromStdString(d.IndivLabels[r]);
      for (int c : {1, 2}) expected += QString("\t") + QChar(rows[r][c]);
      expected += "\n";
    }
    QCOMPARE(view.SelectionText(), expected);
    QApplication::clipboard()->clear();
    t->setFocus();
    Type(view, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), expected);

    QVERIFY(view.FindName("cid"));
    QCOMPARE(t->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(t->selectionModel()->selectedRows()[0].row(), 2);
    QVERIFY(view.FindName("lx"));
    QCOMPARE(t->selectionModel()->selectedColumns().size(), 1);
    QCOMPARE(t->selectionModel()->selectedColumns()[0].column(), 2);
    QVERIFY(!view.FindName("zed"));
  }

  // The overview: one pixel per cell while it fits, the mix of the cells it covers beyond.
  void data_overview_pixels() {
    DataSet d;
    d.IndivCount = 2;
    d.LocusCount = 600;
    d.DataMatrix.assign(size_t(2) * 600, kAbsent);
    for (unsigned l = 1; l <= 600; ++l) {
      if (l <= 300) d.SetCell(1, l, kPresent);                // first half of row 1 present
      if (l > 300 && l % 2) d.SetCell(2, l, kPresent);        // second half of row 2: every other
      if (l <= 300 && l % 3 == 0) d.SetCell(2, l, kMissing);  // a third of row 2 missing
    }
    d.DataLoaded = true;
    const QImage small = DataOverview(d, 2, 10);
    QCOMPARE(small.size(), QSize(2, 2));
    const QColor present(40, 90, 160), missing(255, 196, 0), white(Qt::white);
    auto mix = [](const QColor& a, double wa, const QColor& b, double wb) {
      const double wc = 1 - wa - wb;
      return qRgb(std::lround(a.red() * wa + b.red() * wb + 255 * wc),
                  std::lround(a.green() * wa + b.green() * wb + 255 * wc),
                  std::lround(a.blue() * wa + b.blue() * wb + 255 * wc));
    };
    QCOMPARE(small.pixel(0, 0), present.rgb());
    QCOMPARE(small.pixel(1, 0), white.rgb());
    QCOMPARE(small.pixel(0, 1), mix(present, 0, missing, 1.0 / 3));
    QCOMPARE(small.pixel(1, 1), mix(present, 0.5, missing, 0));
    // At full size every pixel is its cell.
    const QImage full = DataOverview(d, 1000, 10);
    QCOMPARE(full.size(), QSize(600, 2));
    for (unsigned l = 1; l <= 600; ++l)
      for (unsigned i = 1; i <= 2; ++i) {
        const uint8_t c = d.CellAt(i, l);
        const QColor want = c == kPresent ? present : c == kMissing ? missing : white;
        QCOMPARE(full.pixel(l - 1, i - 1), want.rgb());
      }
    // A wide data set shows it in the data view, a narrow one does not.
    Program program;
    program.data = d;
    DataView view(program);
    view.show();
    QVERIFY(view.overview()->isVisible());
    program.data.LocusCount = 3;
    program.data.DataMatrix.resize(6);
    view.Refresh();
    QVERIFY(!view.overview()->isVisible());
  }

  // The principal-coordinates figure: ticks with values on both axes, the legend and the title,
  // in the window and in every export.
  void pcoa_figure_with_ticks_legend_and_title() {
    auto r = std::make_shared<PcoaResult>();
    r->n = 4;
    r->axes = 2;
    r->eigenvalues = {3, 1};
    r->trace = 4;
    r->coordinates = {-1.5, 0.2, -1.0, -0.4, 1.2, 0.9, 1.3, -0.7};
    ViewRequest request;
    request.kind = ViewKind::Pcoa;
    request.pcoa = r;
    request.labels = {"A", "B", "C", "D"};
    TDynFilterArray groups;
    groups.push_back({"AllData", {"A", "B", "C", "D"}, 0, 4});
    groups.push_back({"AllData/North", {"A", "B"}, 0, 2});
    groups.push_back({"AllData/South", {"C", "D"}, 0, 2});
    PcoaPlot plot(request, groups);
    plot.title()->setText("Figure 1");
    QGraphicsScene& shown = *plot.scene();
    const QStringList legend = FigureTexts(shown, kLegendItem);
    QCOMPARE(legend.size(), 2);
    QVERIFY(legend.join(' ').contains("North") && legend.join(' ').contains("South"));
    QCOMPARE(FigureTexts(shown, kTitleItem), QStringList{"Figure 1"});
    const QStringList ticks = FigureTexts(shown, kTickLabelItem);
    QVERIFY(ticks.size() >= 6);
    // Both axes: the values span each axis' points.
    QVERIFY(ticks.contains("-1") && ticks.contains("1") && ticks.contains("0"));
    CheckExports([&](QGraphicsScene& scene, const QFont& font) { plot.Draw(scene, 0, 1, font); },
                 legend + ticks + QStringList{"Figure 1"});
  }

  // The tree's exports carry the group legend; a long label is never cut.
  void tree_figure_with_legend() {
    QTemporaryDir dir;
    const QString path = dir.filePath("trees.ph");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("(Cid_with_a_long_name:0.3, (Ann:0.1, Bob:0.1):0.2)StdJaccard;\r\n");
    f.close();
    Program p;
    p.GroupList.push_back({"AllData", {"Ann", "Bob", "Cid_with_a_long_name"}, 0, 3});
    p.GroupList.push_back({"AllData/North", {"Ann", "Bob"}, 0, 2});
    p.GroupList.push_back({"AllData/South", {"Cid_with_a_long_name"}, 0, 1});
    TreeView view(p);
    QCOMPARE(view.Open(path), QString());
    QGraphicsScene probe;
    QVERIFY(view.DrawFigure(probe, QFont()));
    const QStringList legend = FigureTexts(probe, kLegendItem);
    QCOMPARE(legend.size(), 2);
    CheckExports([&](QGraphicsScene& scene, const QFont& font) { view.DrawFigure(scene, font); },
                 legend + QStringList{"Cid_with_a_long_name", "Ann"});
  }

 private:
  QTemporaryDir settings_dir_;
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
