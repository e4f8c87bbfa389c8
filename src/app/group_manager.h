// The Group Manager's logic: working copies of the group and locus-set lists, the state of the
// dialog's controls, and one method per control event. "OK" commits the copies, "Cancel" drops
// them. The Qt dialog binds its widgets to this model; velk-batch presses its buttons by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/ui.h"
#include "core/groups.h"

namespace velk {

class GroupManager {
 public:
  GroupManager(Program& p, Ui& ui) : p_(p), ui_(ui) {}

  // Takes fresh working copies and fills the controls (the lists must hold their entry 0).
  void Open();

  // Control events, named after the dialog's controls. Selections and texts are read from the
  // control fields below, which the view sets before it calls a handler.
  void NewGrpSlection(int index);   // ComboBox1 changed; -1: text typed, no item chosen
  void TogglePathFormat();          // CheckBox1 clicked
  void Button1Click();              // ">>"
  void Button2Click();              // "X"
  void Button3Click();              // "Accept sub-set"
  void Button4Click();              // "Delete sub-set"
  void Button5Click();              // "Add"
  void Button6Click();              // "Delete"
  void Button7Click();              // "Select current"
  void Button8Click();              // "Unselect all"
  void LocNoRedo();                 // a check mark of CheckListBox1 clicked
  void NewLocSelection(int index);  // ComboBox2 changed; -1: no item chosen
  void OKBtnClick();
  void CancelBtnClick();

  // Working state.
  TDynFilterArray WorkGroups;
  TDynFilterArray WorkLocusSets;
  int32_t DialogGroup = 0;
  int32_t DialogLocusSet = 0;
  bool ManagerCancelled = false;
  bool SavedShowPath = true;
  int ModalResult = 0;  // 1 OK, 2 Cancel, 0 closed otherwise

  // Controls.
  std::vector<std::string> ComboBox1Items;
  std::string ComboBox1Text = "AllData";
  bool CheckBox1 = true;
  std::string Label3 = "Data set name";
  std::string Label6 = "n= 0";
  std::string Label7 = "n= 0";
  std::vector<std::string> ListBox1;
  std::vector<bool> ListBox1Selected;
  std::vector<std::string> ListBox2;
  std::vector<bool> ListBox2Selected;
  std::string Edit1;
  std::string Label11 = "Locus set name";
  std::string Label12 = "n= 0";
  std::vector<std::string> CheckListBox1;
  std::vector<bool> CheckListBox1Checked;
  std::vector<std::string> ComboBox2Items;
  std::string ComboBox2Text = "AllLoci";
  std::string Edit2;

 private:
  std::string Display(size_t group) const;
  void FillComboBox1();
  void FillComboBox2();
  void FillCheckList(size_t set);
  void SetListBox1(const AStr20& members);
  void SetListBox2(std::vector<std::string> items);

  Program& p_;
  Ui& ui_;
  uint32_t saved_mark_ = 0;
};

// "n= " and a whole number.
std::string CountText(size_t n);

// Group and locus-set names lose every space . : , ; = * / \ < > tab, CR and LF.
std::string CleanGroupName(const std::string& text);

}  // namespace velk
