// The Mantel Test dialog: which genetic distances, which geographic distances, the number of
// permutations and the tab-separated copy of the pairs.
#pragma once

#include <string>

#include "app/form.h"

namespace velk {

struct TMantelDlg : Form {
  std::string base = "AllData";  // the group whose sub-groups are the populations

  // Genetic distances: 0 1 - current similarity (individuals), 1 pairwise PhiPT (populations).
  int RadioGroup1 = 0;
  // Geographic distances: 0 great-circle from latitude and longitude, 1 Euclidean from x and y.
  int RadioGroup2 = 0;
  bool CheckBox1 = false;  // log(1 + d) of the geographic distances
  std::string Edit1;       // permutations
  bool CheckBox2 = false;  // also a tab-separated file

  std::string Caption() const override { return "Mantel Test"; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup1", "Genetic distance",
            {"1 - current similarity (individuals)",
             "Pairwise PhiPT (populations: the groups one level below " + base + ")"},
            RadioGroup1);
    v.Radio("RadioGroup2", "Geographic distance (from a coordinates file chosen next)",
            {"Great-circle distance in km (latitude and longitude in decimal degrees)",
             "Euclidean distance (x and y)"},
            RadioGroup2);
    v.Check("CheckBox1", "Use log(1 + d) of the geographic distance", CheckBox1);
    v.Edit("Edit1", "Permutations (0 for none):", Edit1, EditKind::Digits, 7);
    v.Check("CheckBox2", "Also save the pairs as a tab-separated file", CheckBox2);
  }
};

}  // namespace velk
