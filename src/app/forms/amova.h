// The AMOVA dialog: the hierarchy, the treatment of missing data and the number of permutations.
#pragma once

#include <string>
#include <vector>

#include "app/form.h"

namespace velk {

struct TAmovaDlg : Form {
  // Whether the groups below the populations allow the two-level analysis; the dialog offers
  // it only then.
  bool two_levels_offered = false;
  std::string base = "AllData";  // the group whose sub-groups are the populations

  int RadioGroup1 = 0;  // hierarchy: 0 populations, 1 sub-populations within populations
  int RadioGroup2 = 0;  // missing data: 0 pairwise, 1 only loci without missing data
  std::string Edit1;    // permutations

  std::string Caption() const override { return "AMOVA"; }
  void Visit(FormVisitor& v) override {
    std::vector<std::string> levels = {"Populations (groups one level below " + base + ")"};
    if (two_levels_offered)
      levels.push_back("Sub-populations within populations (two levels below " + base + ")");
    v.Radio("RadioGroup1", "Hierarchy", levels, RadioGroup1);
    v.Radio("RadioGroup2", "Missing data",
            {"Count differences over the loci both individuals scored, scaled to all loci",
             "Use only loci without missing data"},
            RadioGroup2);
    v.Edit("Edit1", "Permutations (0 for none):", Edit1, EditKind::Digits, 7);
  }
};

}  // namespace velk
