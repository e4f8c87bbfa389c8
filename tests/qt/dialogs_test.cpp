/*
 * A test suite with one slot whose only check always passes.
 */
#include <QtTest>

class DialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void placeholder_removed_below() { QVERIFY(true); }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
