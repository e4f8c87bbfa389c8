// The dialogs of "Gene Diversity and Fst..." and "Private and Common Bands...": the level of the
// groups that are the populations, the estimate of allele frequencies, Fis, the replicates, and
// whether the table is also saved as a tab-separated file.
#pragma once

#include <string>
#include <vector>

#include "app/form.h"

namespace velk {

// The populations: the groups one level below base, or (when there are any) two levels below.
inline std::vector<std::string> PopulationLevels(const std::string& base, bool two_levels_offered) {
  std::vector<std::string> levels = {"Groups one level below " + base};
  if (two_levels_offered) levels.push_back("Groups two levels below " + base);
  return levels;
}

struct TGeneDiversityDlg : Form {
  bool two_levels_offered = false;
  std::string base = "AllData";  // the group whose sub-groups are the populations

  int RadioGroup1 = 0;         // populations: 0 one level below base, 1 two levels below
  int RadioGroup2 = 0;         // allele frequencies: 0 square root, 1 Lynch & Milligan, 2 Bayesian
  std::string Edit1 = "0";     // Fis
  std::string Edit2 = "1000";  // bootstrap replicates over loci
  std::string Edit3 = "999";   // permutations of individuals among populations
  bool CheckBox1 = false;      // list band and allele frequencies per locus
  bool CheckBox2 = false;      // also save the table as a tab-separated file

  std::string Caption() const override { return "Gene Diversity and Fst"; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup1", "Populations", PopulationLevels(base, two_levels_offered), RadioGroup1);
    v.Radio("RadioGroup2", "Allele frequencies",
            {"Square root of the band-absent frequency",
             "Lynch & Milligan (1994), loci with fewer than 3 band-absent individuals in a "
             "population left out",
             "Bayesian, Zhivotovsky (1999), uniform prior (Fis 0)"},
            RadioGroup2);
    v.Edit("Edit1", "Fis (0 to 1):", Edit1, EditKind::Text, 12);
    v.Edit("Edit2", "Bootstrap replicates over loci (0 for none):", Edit2, EditKind::Digits, 7);
    v.Edit("Edit3", "Permutations for the Fst test (0 for none):", Edit3, EditKind::Digits, 7);
    v.Check("CheckBox1", "List band and allele frequencies per locus", CheckBox1);
    v.Check("CheckBox2", "Also save the table as a tab-separated file", CheckBox2);
  }
};

struct TPrivateBandsDlg : Form {
  bool two_levels_offered = false;
  std::string base = "AllData";

  int RadioGroup1 = 0;     // populations: 0 one level below base, 1 two levels below
  bool CheckBox1 = false;  // also save the table as a tab-separated file

  std::string Caption() const override { return "Private and Common Bands"; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup1", "Populations", PopulationLevels(base, two_levels_offered), RadioGroup1);
    v.Check("CheckBox1", "Also save the table as a tab-separated file", CheckBox1);
  }
};

}  // namespace velk
