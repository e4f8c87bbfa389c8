// The Pairwise PhiPT dialog: the populations, the treatment of missing data, the number of
// permutations and the tab-separated copy of the matrices.
#pragma once

#include <string>

#include "app/form.h"

namespace velk {

struct TPairwisePhiptDlg : Form {
  std::string base = "AllData";  // the group whose sub-groups are the populations

  int RadioGroup1 = 0;     // missing data: 0 pairwise, 1 only loci without missing data
  std::string Edit1;       // permutations
  bool CheckBox1 = false;  // also a tab-separated file

  std::string Caption() const override { return "Pairwise PhiPT"; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", "Populations: the groups one level below " + base);
    v.Radio("RadioGroup1", "Missing data",
            {"Count differences over the loci both individuals scored, scaled to all loci",
             "Use only loci without missing data"},
            RadioGroup1);
    v.Edit("Edit1", "Permutations per pair (0 for none):", Edit1, EditKind::Digits, 7);
    v.Check("CheckBox1", "Also save the matrices as a tab-separated file", CheckBox1);
  }
};

}  // namespace velk
