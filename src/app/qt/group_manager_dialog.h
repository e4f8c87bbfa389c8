// The Group Manager window: widgets bound to a GroupManager model. Each click hands the widgets'
// state to the model, runs its handler and shows the model's controls again.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/group_manager.h"

namespace velk {

class GroupManagerDialog : public QDialog {
  Q_OBJECT
 public:
  GroupManagerDialog(GroupManager& model, QWidget* parent = nullptr);

  // Escape runs "Cancel" like its button.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Enter in a name field runs that field's button ("Accept sub-set", "Add"), not "OK".
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Run(void (GroupManager::*handler)());
  void ToModel();
  void FromModel();

  GroupManager& model_;
  bool updating_ = false;
  bool closing_ = false;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  QLabel *Label3, *Label6, *Label7, *Label11, *Label12;
  QListWidget *ListBox1, *ListBox2, *CheckListBox1;
  QLineEdit *Edit1, *Edit2;
  QComboBox* ComboBox2;
};

}  // namespace velk
