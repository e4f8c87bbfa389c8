// The windows that show the data and the results, rendered offscreen: the data table's model,
// the drawn tree (labels once, inside, apart; support labels at their nodes), the PCoA plot's
// points inside their axes, the analysis view following its file, exports, and the menu items.
#include <QAction>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

#include "app/menu.h"
#include "app/qt/analysis_view.h"
#include "app/qt/data_view.h"
#include "app/qt/main_window.h"
#include "app/qt/pcoa_plot.h"
#include "app/qt/scene_export.h"
#include "app/qt/tree_drawing.h"
#include "app/qt/tree_view.h"
#include "trees/tree_shape.h"

using namespace velk;

namespace {

// Individuals by rows: '1', '0', '?' per locus.
void SetRows(Program& p, const std::vector<std::string>& rows) {
  // The row count sets IndivCount and the first row's length sets LocusCount. Rows must not be
  // empty and must all have the same length.
  DataSet& d = p.data;
  d.IndivCount = static_cast<uint16_t>(rows.size());
  d.LocusCount = static_cast<uint16_t>(rows[0].size());
  // The old matrix is cleared to the new size first; SetCell below takes 1-based individual and
  // locus numbers.
  d.DataMatrix.assign(size_t(d.IndivCount) * d.LocusCount, 0);
  for (unsigned i = 1; i <= d.IndivCount; ++i)
    for (unsigned l = 1; l <= d.LocusCount; ++l) {
      const char c = rows[i - 1][l - 1];
      // Any character other than '1' or '0' is stored as missing.
      d.SetCell(i, l, c == '1' ? kPresent : c == '0' ? kAbsent : kMissing);
    }
  // Labels are rebuilt for the new shape, and DataLoaded is set only after the cells and labels
  // are in place.
  d.MakeDefaultIndivLabels();
  d.MakeDefaultLocusLabels();
  d.DataLoaded = true;
}

// A random binary tree text with lengths and a support label on every inner group.
std::string RandomTree(int leaves, uint32_t seed) {
  // A fixed seed gives the same tree for each seed on every run.
  std::mt19937 gen(seed);
  std::vector<std::string> parts;
  for (int k = 0; k < leaves; ++k) parts.push_back("Leaf" + std::to_string(k + 1) + ":0.05");
  // Each pass removes one part and merges it into another, so 80 leaves take 79 merges, one per
  // inner group.
  while (parts.size() > 1) {
    std::uniform_int_distribution<size_t> pick(0, parts.size() - 1);
    const size_t a = pick(gen);
    std::string x = parts[a];
    parts.erase(parts.begin() + a);
    // b is drawn after the erase, so it always names a part other than the one removed.
    const size_t b = std::uniform_int_distribution<size_t>(0, parts.size() - 1)(gen);
    // Support values run from 50 to 100, and branch lengths from 0.01 to 0.09.
    const std::string support = std::to_string(50 + gen() % 51);
    parts[b] = "(" + x + ", " + parts[b] + ")<" + support + ">:0.0" + std::to_string(1 + gen() % 9);
  }
  // The last merge built the root, so its support and length follow the last '<'. They are cut and
  // the root named "Random": "(Leaf1:0.05, Leaf2:0.05)<73>:0.04" becomes "(Leaf1:0.05,
  // Leaf2:0.05)Random;".
  return parts[0].substr(0, parts[0].rfind('<')) + "Random;";
}

// Keeps text items whose kItemKind data tag equals `kind`.
QList<QGraphicsSimpleTextItem*> ItemsOfKind(QGraphicsScene& scene, int kind) {
  QList<QGraphicsSimpleTextItem*> out;
  for (QGraphicsItem* item : scene.items())
    if (item->data(kItemKind).toInt() == kind)
      if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item)) out << t;
  return out;
}

// Share of non-white pixels of the rendered scene inside rect.
double InkIn(const QImage& image, const QRectF& scene_rect, const QRectF& rect) {
  // The rect is moved into image coordinates, since the image starts at the scene's top-left. It
  // is then widened to whole pixels and clipped to the image.
  const QRect r = rect.translated(-scene_rect.topLeft()).toAlignedRect() & image.rect();
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
  // An empty rect gives 0 instead of dividing by zero.
  return r.isEmpty() ? 0 : double(ink) / (r.width() * r.height());
}

}  // namespace

class ViewsTest : public QObject {
  Q_OBJECT
 private slots:
  void data_model_shows_cells_labels_and_follows_changes() {
    Program p;
    // 2 of the 9 cells are '?', giving the 22.22 % in the summary below.
    SetRows(p, {"10?", "011", "?00"});
    DataView view(p);
    DataMatrixModel& m = *view.model();
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.columnCount(), 3);
    const char* expected[3][3] = {{"1", "0", "?"}, {"0", "1", "1"}, {"?", "0", "0"}};
    for (int i = 0; i < 3; ++i)
      for (int l = 0; l < 3; ++l)
        QCOMPARE(m.data(m.index(i, l), Qt::DisplayRole).toString(), QString(expected[i][l]));
    // Missing, presence and absence are drawn apart.
    const QVariant missing = m.data(m.index(0, 2), Qt::BackgroundRole);
    const QVariant present = m.data(m.index(0, 0), Qt::BackgroundRole);
    QVERIFY(missing.isValid() && present.isValid());
    QVERIFY(missing.value<QColor>() != present.value<QColor>());
    // An absent cell has no background of its own.
    QVERIFY(!m.data(m.index(0, 1), Qt::BackgroundRole).isValid());
    QCOMPARE(m.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(),
             QString::fromStdString(p.data.IndivLabels[1]));
    QCOMPARE(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString::fromStdString(p.data.LocusLabels[2]));
    QVERIFY(view.summary()->text().startsWith("3 individuals x 3 loci, 2 missing (22.22 %)"));

    // A command removes an individual: an index taken before is answered without a read past
    // the matrix, and a refresh shows the new shape.
    const QModelIndex stale = m.index(2, 2);
    SetRows(p, {"10?", "011"});
    QVERIFY(!m.data(stale, Qt::DisplayRole).isValid());
    view.Refresh();
    QCOMPARE(m.rowCount(), 2);
    QVERIFY(view.summary()->text().startsWith("2 individuals x 3 loci, 1 missing"));
    // Releasing the data set leaves no rows and the "No data loaded" summary after a refresh.
    p.data.ReleaseDataSet();
    view.Refresh();
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(view.summary()->text(), QString("No data loaded"));
  }

  // 6000 x 60000 cells (360 MB) and 3 x 70000: the model reads each cell where it lives, so a
  // change to the matrix shows at once and nothing is copied; the last locus beyond 65535 has
  // its own header and cells.
  void data_model_reads_large_matrices_in_place() {
    const std::pair<uint16_t, uint32_t> shapes[] = {{6000, 60000}, {3, 70000}};
    for (const auto& [n, loci] : shapes) {
      Program p;
      DataSet& d = p.data;
      d.IndivCount = n;
      d.LocusCount = loci;
      d.DataMatrix.resize(size_t{n} * loci);
      const uint8_t codes[3] = {kPresent, kAbsent, kMissing};
      // k % 7 % 3 gives the pattern 0,1,2,0,1,2,0 over every 7 cells, mixing all three codes
      // unevenly.
      for (size_t k = 0; k < d.DataMatrix.size(); ++k) d.DataMatrix[k] = codes[k % 7 % 3];
      d.MakeDefaultIndivLabels();
      d.MakeDefaultLocusLabels();
      d.DataLoaded = true;
      // The buffer's address is kept to show after scrolling that the matrix was neither moved nor
      // reallocated.
      const uint8_t* cells = d.DataMatrix.data();
      DataView view(p);
      view.resize(800, 600);
      view.show();
      DataMatrixModel& m = *view.model();
      QCOMPARE(m.rowCount(), int(n));
      QCOMPARE(m.columnCount(), int(loci));
      QCOMPARE(m.headerData(int(loci) - 1, Qt::Horizontal, Qt::DisplayRole).toString(),
               QString("Locus%1").arg(loci));
      // With 70000 loci this is locus 65536, the first beyond 16 bits; with 60000 it is the last
      // locus.
      const uint32_t past_16_bits = std::min<uint32_t>(loci, 65536);
      for (const auto& [i, l] :
           {std::pair<unsigned, uint32_t>{1, 1}, {n, loci}, {1, past_16_bits}}) {
        // Cells are stored locus by locus, each locus holding n individuals. With n = 3, i = 1 and
        // l = 65536, k = 65535 * 3 = 196605.
        const size_t k = size_t{l - 1} * n + (i - 1);
        const char* shown = d.DataMatrix[k] == kPresent  ? "1"
                            : d.DataMatrix[k] == kAbsent ? "0"
                                                         : "?";
        QCOMPARE(m.data(m.index(int(i) - 1, int(l) - 1), Qt::DisplayRole).toString(),
                 QString(shown));
        // Flipping the stored cell and reading again shows the model reads the live matrix and
        // keeps no copy.
        d.DataMatrix[k] = d.DataMatrix[k] == kPresent ? kAbsent : kPresent;
        QCOMPARE(m.data(m.index(int(i) - 1, int(l) - 1), Qt::DisplayRole).toString(),
                 QString(d.DataMatrix[k] == kPresent ? "1" : "0"));
      }
      // Scrolling to the far corner makes the table fetch that region, and processEvents lets it
      // lay out before the address check.
      view.table()->scrollTo(m.index(int(n) - 1, int(loci) - 1));
      QCoreApplication::processEvents();
      QCOMPARE(static_cast<const void*>(d.DataMatrix.data()), static_cast<const void*>(cells));
      QVERIFY(view.summary()->text().startsWith(
          QString("%1 individuals x %2 loci, ").arg(n).arg(loci)));
    }
  }

  void drawn_tree_has_every_label_once_inside_and_apart() {
    for (uint32_t seed : {1u, 2u, 3u}) {
      const std::string text = RandomTree(80, seed);
      std::string error;
      const auto shape = ParseTreeShape(text, error);
      QVERIFY2(shape.has_value(), error.c_str());
      QGraphicsScene scene;
      // Drawn with empty options and the default font, then rendered onto a white image of the
      // scene's size for the ink checks.
      DrawTree(scene, *shape, {}, QFont());
      const QRectF bounds = scene.sceneRect();
      QImage image(bounds.size().toSize(), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      scene.render(&painter, QRectF(image.rect()), bounds);
      painter.end();

      const auto leaves = ItemsOfKind(scene, kLeafLabelItem);
      QCOMPARE(leaves.size(), 80);
      QSet<QString> names;
      for (auto* a : leaves) {
        names.insert(a->text());
        const QRectF r = a->sceneBoundingRect();
        QVERIFY2(bounds.contains(r),
                 qPrintable(QString("seed %1: %2 outside").arg(seed).arg(a->text())));
        // At least 2 % of the label's pixels must be non-white, so a label placed under something
        // white or left blank fails.
        QVERIFY2(InkIn(image, bounds, r) > 0.02,
                 qPrintable(QString("seed %1: %2 not drawn").arg(seed).arg(a->text())));
        // Every pair of leaf labels is compared, 80 x 80 per seed.
        for (auto* b : leaves)
          if (a != b && r.intersects(b->sceneBoundingRect()))
            QFAIL(
                qPrintable(QString("seed %1: %2 overlaps %3").arg(seed).arg(a->text(), b->text())));
      }
      QCOMPARE(names.size(), 80);
      // 79 inner groups, the root's label being the tree's name: 78 support labels, each ending
      // just left of its node and sitting just above it.
      const auto supports = ItemsOfKind(scene, kSupportLabelItem);
      QCOMPARE(supports.size(), 78);
      for (auto* s : supports) {
        const QPointF node = s->data(kItemAnchor).toPointF();
        const QRectF r = s->sceneBoundingRect();
        // The label's right edge must lie within 4 units of the node's x. Its bottom must lie
        // between 4 above and 2 below the node.
        QVERIFY(std::abs(r.right() - node.x()) <= 4);
        QVERIFY(r.bottom() <= node.y() + 2 && r.bottom() >= node.y() - 4);
      }
    }
  }

  void tree_view_reads_lines_with_and_without_nul() {
    QTemporaryDir dir;
    const QString path = dir.filePath("trees.ph");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first line has a NUL before its CRLF and names its tree StdJaccard. The other two end in
    // CRLF and LF, without a NUL.
    f.write(QByteArray("(C:0.3, (A:0.1, B:0.1):0.2)StdJaccard;") + '\0' + "\r\n");
    f.write("((A,B)<100>,C);\r\n");
    f.write("((A,B)Rx~1.00,C);\n");
    f.close();
    Program p;
    p.GroupList.push_back({"AllData", {"A", "B", "C"}, 0, 3});
    // "AllData/North" holds A and C, so these two are coloured alike and B stays black.
    p.GroupList.push_back({"AllData/North", {"A", "C"}, 0, 2});
    TreeView view(p);
    QCOMPARE(view.Open(path), QString());
    QCOMPARE(view.trees()->count(), 3);
    QCOMPARE(view.trees()->itemText(0), QString("1: StdJaccard (3 leaves)"));
    // The first tree has branch lengths and gets a scale bar. The second has none and gets no
    // scale bar.
    QCOMPARE(ItemsOfKind(*view.scene(), kScaleBarItem).size(), 1);
    // Labels of a group share its colour; others stay black.
    QMap<QString, QColor> colour;
    for (auto* t : ItemsOfKind(*view.scene(), kLeafLabelItem))
      colour[t->text()] = t->brush().color();
    QCOMPARE(colour["A"], colour["C"]);
    QCOMPARE(colour["B"], QColor(Qt::black));
    QVERIFY(colour["A"] != QColor(Qt::black));
    // Changing the combo redraws the scene with the chosen tree.
    view.trees()->setCurrentIndex(1);
    QCOMPARE(ItemsOfKind(*view.scene(), kSupportLabelItem).size(), 1);
    QCOMPARE(ItemsOfKind(*view.scene(), kSupportLabelItem)[0]->text(), QString("100"));
    QCOMPARE(ItemsOfKind(*view.scene(), kScaleBarItem).size(), 0);
    view.trees()->setCurrentIndex(2);
    // The third tree's inner label is shown as written.
    QCOMPARE(ItemsOfKind(*view.scene(), kSupportLabelItem)[0]->text(), QString("Rx~1.00"));
  }

  void pcoa_points_lie_inside_their_axes_with_labels_on_hover() {
    auto r = std::make_shared<PcoaResult>();
    r->n = 5;
    r->axes = 3;
    r->eigenvalues = {3, 2, 1};
    r->trace = 6;
    // 15 values: 5 points on 3 axes.
    r->coordinates = {1, 0, -2, -1, 3, 0.5, 0, -1, 0, 2, 2, 1, -2, -4, 0};
    ViewRequest request;
    request.kind = ViewKind::Pcoa;
    request.pcoa = r;
    request.labels = {"A", "B", "C", "D", "E"};
    request.title = "Principal coordinates (PCoA) of StdJaccard";
    PcoaPlot plot(request, {});
    // The pairs (0,1), (0,0), (2,1) and (2,0), including one with the same axis on both sides.
    for (int x : {0, 2})
      for (int y : {1, 0}) {
        plot.x_axis()->setCurrentIndex(x);
        plot.y_axis()->setCurrentIndex(y);
        int points = 0;
        for (QGraphicsItem* item : plot.scene()->items()) {
          auto* dot = dynamic_cast<QGraphicsEllipseItem*>(item);
          if (!dot) continue;
          ++points;
          QVERIFY(plot.frame().contains(dot->sceneBoundingRect()));
          // Each point's tooltip is its label, found through the index stored on the dot.
          QCOMPARE(dot->toolTip(), QString(QChar('A' + dot->data(kPointIndexData).toInt())));
        }
        QCOMPARE(points, 5);
      }
    // Eigenvalue 3 over trace 6 gives "50.00 %".
    QCOMPARE(plot.x_axis()->itemText(0), QString("Axis 1 (50.00 %)"));
  }

  void analysis_view_follows_appends_and_rewrites() {
    QTemporaryDir dir;
    const QString path = dir.filePath("analysis.txt");
    AnalysisView view;
    // Following a file that does not exist yet shows empty text.
    view.Follow(path);
    QCOMPARE(view.text()->toPlainText(), QString());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("first\r\n");
    f.close();
    view.Reload();
    // CRLF in the file shows as a single newline.
    QCOMPARE(view.text()->toPlainText(), QString("first\n"));
    QVERIFY(f.open(QIODevice::Append));
    f.write("second\r\n");
    f.close();
    view.Reload();
    QCOMPARE(view.text()->toPlainText(), QString("first\nsecond\n"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("new\r\n");
    f.close();
    view.Reload();
    // After a truncating rewrite only the new text shows, with nothing of the old.
    QCOMPARE(view.text()->toPlainText(), QString("new\n"));
  }

  void scenes_export_as_png_svg_and_pdf() {
    QTemporaryDir dir;
    std::string error;
    const auto shape = ParseTreeShape("((A:0.1,B:0.2):0.1,C:0.3)T;", error);
    QGraphicsScene scene;
    DrawTree(scene, *shape, {}, QFont());
    for (const char* name : {"t.png", "t.svg", "t.pdf"}) {
      const QString path = dir.filePath(name);
      QCOMPARE(ExportScene(scene, path), QString());
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray head = f.read(5);
      // The PNG signature holds "PNG" at bytes 1 to 3. For SVG, readAll reads only what follows
      // the five bytes already read.
      if (QString(name).endsWith("png")) QCOMPARE(head.mid(1, 3), QByteArray("PNG"));
      if (QString(name).endsWith("pdf")) QCOMPARE(head, QByteArray("%PDF-"));
      if (QString(name).endsWith("svg")) QVERIFY(f.readAll().contains("<svg"));
    }
    // The written PNG also loads back as an image.
    QVERIFY(!QImage(dir.filePath("t.png")).isNull());
  }

  void new_items_sit_after_a_separator_at_the_end_of_their_menus() {
    Program p;
    MainWindow w(p);
    // Each item's place counted from the end of its menu: the data-quality report came later,
    // after a separator of its own.
    struct Item {
      QString menu_caption, item;
      qsizetype from_end;
    };
    const Item items[] = {{"&File", "&View Analysis File", 1},
                          {"&DataMatrix", "&View Data Matrix", 3},
                          {"&Analysis", "&Principal Coordinates (PCoA)", 3},
                          {"&Trees", "View &Tree File...", 1}};
    for (const auto& [menu_caption, item, from_end] : items) {
      QMenu* menu = nullptr;
      for (QAction* a : w.menuBar()->actions())
        if (a->text() == menu_caption) menu = a->menu();
      QVERIFY(menu);
      const QList<QAction*> actions = menu->actions();
      QVERIFY(actions.size() >= 2);
      // A from_end of 1 means the last action; the action just before the item must be a
      // separator.
      const qsizetype at = actions.size() - from_end;
      QCOMPARE(actions[at]->text(), item);
      QVERIFY(actions[at]->isEnabled());
      QVERIFY(actions[at - 1]->isSeparator());
    }
    // The data view opens even with no data loaded.
    w.FindAction("&DataMatrix > &View Data Matrix")->trigger();
    QVERIFY(w.data_view() && w.data_view()->isVisible());
    QCOMPARE(w.data_view()->summary()->text(), QString("No data loaded"));
    SetRows(p, {"10", "01"});
    // RefreshViews brings the open view's model up to the new 2 x 2 data.
    w.RefreshViews();
    QCOMPARE(w.data_view()->model()->rowCount(), 2);
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot.
QTEST_MAIN(ViewsTest)
#include "views_test.moc"
