// A modal Qt dialog built from a Form's description: one widget per control, in the form's
// order, with "OK" (default, Enter) and "Cancel" (Escape).
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "app/form.h"

class QTimer;

namespace velk {

class FormDialog : public QDialog {
  Q_OBJECT
 public:
  FormDialog(Form& form, QWidget* parent = nullptr);
  // Copies the widgets' state back into the form.
  void StoreInto(Form& form);
  // The widget of a control by its name (for tests); nullptr when none.
  QWidget* Control(const QString& name) const;
  // Takes the controls' values into the form and recomputes its previews at once.
  void RefreshPreviews(Form& form);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::vector<std::function<void()>> store_;
  std::vector<std::function<void()>> previews_;
  QTimer* refresh_ = nullptr;  // waits for a burst of edits to end
  bool close_cancels_ = true;
};

// Shows the dialog modally; on OK stores the edits in the form. True for OK.
bool ShowFormDialog(Form& form, QWidget* parent);

}  // namespace velk
