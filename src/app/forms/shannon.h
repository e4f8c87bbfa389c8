// The dialogs of the Shannon settings: the scaling preferences and the replicate settings.
#pragma once

#include <string>

#include "app/form.h"

namespace velk {

// "Shannon's index scaling preferences".
struct TShScaleDlg : Form {
  int RadioGroup2 = 0;    // 0 relative to all presences, 1 divided by number of individuals
  int RadioGroup1 = 0;    // logarithm base: 0 two, 1 e, 2 ten, 3 A
  std::string MaskEdit1;  // A

  std::string Caption() const override { return "Shannon's index scaling preferences"; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup2", "Frquencies p(i) are band presences in locus...",
            {"relative to all presences", "divided by number of individuals"}, RadioGroup2);
    v.Radio("RadioGroup1", "Shannon's index is calculated with logarithm to base... ",
            {"2 (i.e., log2 x = ld x).", "e (i.e., loge x = ln x).", "10 (i.e., log10 x = lg x).",
             "other (i.e., logA x). A ="},
            RadioGroup1);
    v.Edit("MaskEdit1", "", MaskEdit1);
  }
};

// "Replicate Analyses Settings": the four counts are digit-only fields.
struct TReplicateSettingsBox : Form {
  std::string sh_rep_box;
  bool CheckBox1 = true;
  std::string bs_repl_box;
  std::string jc_repl_box;
  std::string tr_repl_box;

  std::string Caption() const override { return "Replicate Analyses Settings"; }
  void Visit(FormVisitor& v) override {
    v.Edit("sh_rep_box", "SH: Resampled data matrix replicates for Shannon:", sh_rep_box,
           EditKind::Digits, 7);
    v.Label("Label2", "RMD:");
    v.Check("CheckBox1", "Replace Missing Data (set parameters in respective dialog)", CheckBox1);
    v.Edit("bs_repl_box", "BS: Resampled data matrix replicates for Jaccard:", bs_repl_box,
           EditKind::Digits, 7);
    v.Edit("jc_repl_box", "JC: Average Jaccard from how many random draws:", jc_repl_box,
           EditKind::Digits, 7);
    v.Edit("tr_repl_box", "TR: Number of average Jaccard trees to generate:", tr_repl_box,
           EditKind::Digits, 6);
  }
};

}  // namespace velk
