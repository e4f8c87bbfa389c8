// Every generated dialog laid out on a 96 and on a 192 dpi screen (the font twice as many pixels
// tall, which is what 192 dpi does to text when widgets are sized in pixels): no text cut off, no
// control over another or outside the dialog, one-character fields narrow, digit fields
// right-aligned, the keyboard focus in reading order, OK the default button, frames around their
// controls.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/askvalue.h"
#include "app/forms/amova.h"
#include "app/forms/mantel.h"
#include "app/forms/phipt.h"
#include "app/forms/consr.h"
#include "app/forms/file_params.h"
#include "app/forms/filter.h"
#include "app/forms/hindex.h"
#include "app/forms/import.h"
#include "app/forms/replicates.h"
#include "app/forms/shannon.h"
#include "app/forms/similarity.h"
#include "app/forms/tree_lines.h"
#include "app/forms/ttest.h"
#include "app/qt/form_dialog.h"

using namespace velk;

namespace {

const std::vector<std::string> kGroups = {"AllData", "North", "A group with a long name 123"};

// Each dialog filled the way its command fills it.
std::vector<std::function<std::unique_ptr<Form>()>> AllForms() {
  return {
      [] { return std::make_unique<TFileParametersDlg>(); },
      [] {
        auto f = std::make_unique<TFileParametersDlg>();
        f->AmbiguityNegativeVisible = true;
        return f;
      },
      [] {
        auto f = std::make_unique<TMissingDataRemovalDlg>();
        f->Edit1 = "10";
        return f;
      },
      [] {
        auto f = std::make_unique<TThresholdRemovalDlg>();
        f->Label1 = "Remove loci with band frequencies below x%:";
        f->Edit1 = "5.00";
        return f;
      },
      [] {
        auto f = std::make_unique<TMissingDataReplacementDlg>();
        f->Edit1 = "50";
        return f;
      },
      [] { return std::make_unique<TSelCDlg>(); },
      [] {
        auto f = std::make_unique<TConsRDlg>();
        f->MaskEdit1 = "70";
        f->MaskEdit2 = "100";
        f->MaskEdit7 = "1000000";
        f->MaskEdit3 = "1";
        f->MaskEdit4 = "10000";
        f->MaskEdit5 = "2";
        f->MaskEdit6 = "50";
        return f;
      },
      [] { return std::make_unique<TShScaleDlg>(); },
      [] {
        auto f = std::make_unique<TReplicateSettingsBox>();
        f->sh_rep_box = f->bs_repl_box = f->jc_repl_box = "1000";
        f->tr_repl_box = "100";
        return f;
      },
      [] {
        auto f = std::make_unique<TtTstDlg>();
        f->groups = kGroups;
        f->CheckListBox1.assign(kGroups.size(), true);
        return f;
      },
      [] {
        auto f = std::make_unique<THinExpFilt>();
        f->groups = kGroups;
        return f;
      },
      [] {
        auto f = std::make_unique<TAmovaDlg>();
        f->two_levels_offered = true;
        f->Edit1 = "999";
        return f;
      },
      [] {
        auto f = std::make_unique<TPairwisePhiptDlg>();
        f->Edit1 = "999";
        return f;
      },
      [] {
        auto f = std::make_unique<TMantelDlg>();
        f->Edit1 = "999";
        return f;
      },
      [] { return std::make_unique<TTreeLineDlg>(); },
      [] {
        auto f = std::make_unique<TImportDlg>(ImportFormat::Table, "no such file.csv");
        f->missing = ",-,?,NA,9,-9";
        f->population = "population";
        return f;
      },
      [] {
        auto f = std::make_unique<TImportDlg>(ImportFormat::Report, "no such file.csv");
        f->min_call_rate = "0.95";
        return f;
      },
      [] { return std::make_unique<TImportDlg>(ImportFormat::Structure, "no such file.str"); },
      [] {
        // A preview with rows and columns.
        static QTemporaryDir dir;
        const std::string path = dir.filePath("table.csv").toStdString();
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::WriteOnly))
          file.write("name,pop,Locus_with_a_long_name,L2\nA,N,1,0\nB,S,?,1\n");
        auto f = std::make_unique<TImportDlg>(ImportFormat::Table, path);
        f->population = "pop";
        return f;
      },
      [] {
        auto f = std::make_unique<TReplicatesDlg>();
        f->Edit1 = "_R";
        f->Edit2 = "5";
        return f;
      },
      [] {
        auto f = std::make_unique<TCloneGroupsDlg>();
        f->matrix = "StdJaccard";
        f->suggestion = "0.012345679";
        f->Edit1 = f->suggestion;
        f->levels.push_back("Groups two levels below AllData");
        return f;
      },
      [] {
        auto f = std::make_unique<QBoxForm>();
        f->caption = "Export to Structure";
        f->Label1 = "What is the ploidy level for your data?";
        f->Edit1 = "2";
        return f;
      },
  };
}

QRect InDialog(const QWidget* w, const QWidget* dialog) {
  return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
}

// The controls a person reads or uses; frames only hold others.
bool IsLeaf(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QListWidget*>(w);
}

// A field for a number: checked as typed and no longer than its longest number.
bool IsDigitField(const QLineEdit* e) { return e->validator() && e->maxLength() < 32767; }

// What the widget must show in full; empty when its size hint already says it.
QString TextToFit(const QLineEdit* e) {
  if (e->maxLength() == 1) return "W";
  // A digit field holds its longest number; a free field at least what it shows.
  if (IsDigitField(e)) return QString(e->maxLength(), '0');
  return e->text();
}

void CheckLayout(FormDialog& d, const QString& where, bool confirm_destroys_data) {
  const QRect inside = d.rect();
  QVERIFY2(d.width() >= d.minimumSizeHint().width() && d.height() >= d.minimumSizeHint().height(),
           qPrintable(where));
  std::vector<QWidget*> leaves;
  for (QWidget* w : d.findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    const QString what = where + " " + w->metaObject()->className() + " " + w->objectName();
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
      QVERIFY2(box->width() >= box->minimumSizeHint().width(), qPrintable(what + " title cut"));
      continue;
    }
    if (!IsLeaf(w) || qobject_cast<QListWidget*>(w->parentWidget())) continue;
    leaves.push_back(w);
    QVERIFY2(inside.contains(InDialog(w, &d)), qPrintable(what + " outside the dialog"));
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // The frame and margins of a line edit take a few pixels on each side.
      const int room = e->width() - 8;
      QVERIFY2(e->fontMetrics().horizontalAdvance(TextToFit(e)) <= room,
               qPrintable(what + " text cut"));
      QVERIFY2(e->height() >= e->minimumSizeHint().height(), qPrintable(what + " too low"));
      if (e->maxLength() == 1) {
        // Narrow: far below what an ordinary field asks for.
        QVERIFY2(e->width() * 2 < QLineEdit().sizeHint().width(), qPrintable(what + " wide"));
      }
      if (IsDigitField(e) && e->maxLength() > 1) {
        QVERIFY2(e->alignment() & Qt::AlignRight, qPrintable(what + " not right-aligned"));
      }
    } else if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap()) {
      // A wrapped text is as wide as the dialog lets it be and tall enough for all its lines.
      QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(what + " lines cut"));
    } else if (!qobject_cast<QListWidget*>(w)) {
      QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(),
               qPrintable(what + " text cut"));
    }
  }
  for (size_t a = 0; a < leaves.size(); ++a)
    for (size_t b = a + 1; b < leaves.size(); ++b) {
      const QString what = where + " " + leaves[a]->objectName() + "/" +
                           leaves[a]->metaObject()->className() + " over " +
                           leaves[b]->objectName() + "/" + leaves[b]->metaObject()->className();
      QVERIFY2(!InDialog(leaves[a], &d).intersects(InDialog(leaves[b], &d)), qPrintable(what));
    }

  // OK is the default button, except where confirming removes data: there no button is, so
  // that Enter cannot remove anything.
  auto* ok = d.findChild<QPushButton*>("OKBtn");
  QVERIFY2(ok, qPrintable(where + " has no OK"));
  if (confirm_destroys_data) {
    for (auto* b : d.findChildren<QPushButton*>())
      QVERIFY2(!b->isDefault(), qPrintable(where + " " + b->objectName() + " is a default"));
  } else {
    QVERIFY2(ok->isDefault(), qPrintable(where + " OK is not the default button"));
  }
  // Tab goes through the controls in reading order: never back up to a control wholly above.
  std::vector<QWidget*> chain;
  QWidget* first = d.nextInFocusChain();
  for (QWidget* w = first; chain.size() < 200; w = w->nextInFocusChain()) {
    if (w != &d && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      chain.push_back(w);
    if (w->nextInFocusChain() == first) break;
  }
  QVERIFY2(chain.size() >= 2, qPrintable(where + " no focus chain"));
  for (size_t k = 1; k < chain.size(); ++k) {
    const QRect prev = InDialog(chain[k - 1], &d), next = InDialog(chain[k], &d);
    QVERIFY2(next.bottom() > prev.top(),
             qPrintable(where + " tab goes up from " + chain[k - 1]->objectName() + " to " +
                        chain[k]->objectName()));
  }
}

}  // namespace

class DialogLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void fits_its_text_at_96_and_192_dpi_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("96 dpi") << 1.0;
    QTest::newRow("192 dpi") << 2.0;
  }
  void fits_its_text_at_96_and_192_dpi() {
    QFETCH(double, scale);
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSizeF(original.pointSizeF() * scale);
    QApplication::setFont(font);
    for (const auto& make : AllForms()) {
      std::unique_ptr<Form> form = make();
      FormDialog d(*form);
      d.show();
      QVERIFY(QTest::qWaitForWindowExposed(&d));
      CheckLayout(d, QString::fromStdString(form->Caption()), form->ConfirmDestroysData());
      if (QTest::currentTestFailed()) break;
    }
    QApplication::setFont(original);
  }

  void frames_hold_their_controls() {
    struct Case {
      std::function<std::unique_ptr<Form>()> make;
      const char* frame;
      QString title;
      QStringList inside;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TConsRDlg>(); },
         "GroupBox1",
         "Majority Rule Consensus Trees",
         {"MaskEdit1"}},
        {[] { return std::make_unique<TConsRDlg>(); },
         "GroupBox2",
         "R-Support Analysis Settings",
         {"MaskEdit2", "MaskEdit7", "MaskEdit3", "MaskEdit4", "MaskEdit5", "CheckBox3",
          "MaskEdit6"}},
        {[] {
           auto f = std::make_unique<TtTstDlg>();
           f->groups = kGroups;
           return f;
         },
         "Bevel1",
         "",
         {"CheckListBox1", "CheckBox1", "CheckBox2"}},
        {[] {
           auto f = std::make_unique<THinExpFilt>();
           f->groups = kGroups;
           return f;
         },
         "Bevel1",
         "",
         {"ComboBox1", "ComboBox2", "ComboBox3"}},
    };
    for (const Case& c : cases) {
      std::unique_ptr<Form> form = c.make();
      FormDialog d(*form);
      auto* box = qobject_cast<QGroupBox*>(d.Control(c.frame));
      QVERIFY2(box, c.frame);
      QCOMPARE(box->title(), c.title);
      for (const QString& name : c.inside)
        QVERIFY2(box->isAncestorOf(d.Control(name)), qPrintable(name));
      // Controls after the frame stay outside it.
      QVERIFY(!box->isAncestorOf(d.Control("OKBtn")));
    }
    // The first frame of the consensus dialog ends before the second begins.
    TConsRDlg consr;
    FormDialog d(consr);
    QVERIFY(!d.Control("GroupBox1")->isAncestorOf(d.Control("MaskEdit2")));
  }
};

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
