// The dialog of "Similarity &Coefficient Selection".
#pragma once

#include <string>
#include <vector>

#include "app/form.h"

namespace velk {

// "Select Similarity Coefficient": RadioGroup1 the coefficient (0 Jaccard ... 3 Nei-Li), Edit1
// the Nei-Li R as text, CheckBox1 and CheckBox2 the two distance outputs.
struct TSelCDlg : Form {
  int RadioGroup1 = 0;
  std::string Edit1;
  bool CheckBox1 = false;
  bool CheckBox2 = false;

  static const std::vector<std::string>& Items() {
    static const std::vector<std::string> items = {
        "Jaccard", "Dice; S\u00f8rensen", "SMC (Simple Matching Coefficient)",
        "Nei-Li with R=                     (DOES NOT YET WORK!)"};
    return items;
  }
  std::string Caption() const override { return "Select Similarity Coefficient"; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup1", "", Items(), RadioGroup1);
    v.Edit("Edit1", "R=", Edit1);
    v.Check("CheckBox1", "Write distance (d=1-s) matrix to analysis file", CheckBox1);
    v.Check("CheckBox2", "Write distance (d=sqroot(1-s)) matrix to analysis file", CheckBox2);
  }
};

}  // namespace velk
