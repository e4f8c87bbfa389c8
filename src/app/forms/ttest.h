// The dialog of "Shannon &t-tests": the groups to test, the two tests, and what is written.
#pragma once

#include <string>
#include <vector>

#include "app/form.h"

namespace velk {

// "T-testing".
struct TtTstDlg : Form {
  std::vector<std::string> groups;  // display names, AllData first
  std::vector<bool> CheckListBox1;  // one tick per group
  bool CheckBox1 = false;           // Bowman variance
  bool CheckBox2 = false;           // bootstrapped variance
  int RadioGroup1 = 1;              // 0 significance at a level, 1 p-value
  std::string Edit1 = "5.0";        // the level in per cent
  bool CheckBox3 = true;            // t(df) values
  bool CheckBox4 = false;           // Shannon values

  std::string Caption() const override { return "T-testing"; }
  void Visit(FormVisitor& v) override {
    v.BeginFrame("Bevel1", "");
    v.CheckList("CheckListBox1", "Groups to test", groups, CheckListBox1);
    v.Label("Label2", "Test the following");
    v.Check("CheckBox1", "Shannon (Bowman Variance)", CheckBox1);
    v.Check("CheckBox2", "Shannon (Bootstrapped Variance)", CheckBox2);
    v.EndFrame();
    v.Radio("RadioGroup1", "Confidence Output",
            {"Significance at p-value               %", "Calculate p-value"}, RadioGroup1);
    v.Edit("Edit1", "", Edit1);
    v.Check("CheckBox3", "Output t(df) values", CheckBox3);
    v.Check("CheckBox4", "Output Shannon", CheckBox4);
  }
};

}  // namespace velk
