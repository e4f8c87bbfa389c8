// Drives a form's Qt dialog the way a person would: the dialog is shown modally by the real
// ShowFormDialog, and a zero-timeout timer edits its widgets and presses OK or Cancel.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/qt/form_dialog.h"

namespace velk::testing {

// Runs `act` once the modal dialog about to be shown is open. A failed check inside it only
// leaves `act` (and marks the test failed): the dialog still open is then rejected, so that the
// test ends with its failure instead of waiting on the dialog.
inline void WhenDialogOpens(std::function<void()> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    act();
    if (!QTest::currentTestFailed()) return;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
}

// Shows `form` in its dialog; `edit` runs on the open dialog, then OK (or Cancel) is clicked.
// Returns what ShowFormDialog returned.
inline bool DriveDialog(Form& form, const std::function<void(FormDialog&)>& edit, bool press_ok) {
  WhenDialogOpens([&] {
    auto* dialog = qobject_cast<FormDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    edit(*dialog);
    if (QTest::currentTestFailed()) return;
    auto* button = dialog->findChild<QPushButton*>(press_ok ? "OKBtn" : "CancelBtn");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
  });
  return ShowFormDialog(form, nullptr);
}

inline void SetEdit(FormDialog& d, const char* name, const QString& text) {
  auto* e = qobject_cast<QLineEdit*>(d.Control(name));
  QVERIFY2(e, name);
  e->setText(text);
}

inline void SetCheck(FormDialog& d, const char* name, bool on) {
  auto* c = qobject_cast<QCheckBox*>(d.Control(name));
  QVERIFY2(c, name);
  c->setChecked(on);
}

// Selects item `index` of a radio group.
inline void SetRadio(FormDialog& d, const char* name, int index) {
  auto* b = qobject_cast<QRadioButton*>(d.Control(QString("%1_%2").arg(name).arg(index)));
  QVERIFY2(b, name);
  b->setChecked(true);
}

inline void SetCombo(FormDialog& d, const char* name, int index) {
  auto* c = qobject_cast<QComboBox*>(d.Control(name));
  QVERIFY2(c, name);
  c->setCurrentIndex(index);
}

inline QString EditText(FormDialog& d, const char* name) {
  auto* e = qobject_cast<QLineEdit*>(d.Control(name));
  return e ? e->text() : QString("<no %1>").arg(name);
}

}  // namespace velk::testing
