// "Consensus & R-support Options": the majority-rule threshold of the consensus and the
// settings of the R-support analysis. The masked fields take any text; the command checks it.
#pragma once

#include <string>

#include "app/form.h"

namespace velk {

struct TConsRDlg : Form {
  std::string MaskEdit1;  // majority-rule consensus threshold, percent
  std::string MaskEdit2;  // majority-rule threshold of the R-support consensus, percent
  std::string MaskEdit7;  // Rx-consensus threshold r
  std::string MaskEdit3;  // r from
  std::string MaskEdit4;  // r to
  std::string MaskEdit5;  // precision of R-values, digits
  bool CheckBox1 = true;  // output inconsistent trees
  bool CheckBox2 = true;  // output individual consensus trees
  bool CheckBox3 = true;  // stop if inconsistent trees are more than MaskEdit6 %
  std::string MaskEdit6;

  std::string Caption() const override { return "Consensus & R-support Options"; }
  void Visit(FormVisitor& v) override {
    v.BeginFrame("GroupBox1", "Majority Rule Consensus Trees");
    v.Edit("MaskEdit1", "Majority Rule Consensus Threshold...", MaskEdit1);
    v.Label("Label1", "%");
    v.EndFrame();
    v.BeginFrame("GroupBox2", "R-Support Analysis Settings");
    v.Edit("MaskEdit2", "Use Majority Rule Consensus at...", MaskEdit2);
    v.Label("Label2", "%");
    v.Edit("MaskEdit7", "Rx-Consensus Threshold r=", MaskEdit7);
    v.Edit("MaskEdit3", "r value ranging from...", MaskEdit3);
    v.Edit("MaskEdit4", "to...", MaskEdit4);
    v.Edit("MaskEdit5", "Desired precision of R-values...", MaskEdit5);
    v.Label("Label3", "digits");
    v.Check("CheckBox1", "Output inconsistent trees", CheckBox1);
    v.Check("CheckBox2", "Output individual consensus trees at a given r value", CheckBox2);
    v.Check("CheckBox3", "Stop if inconsistent trees are more than ", CheckBox3);
    v.Edit("MaskEdit6", "", MaskEdit6);
    v.Label("Label4", "% JC");
    v.EndFrame();
  }
};

}  // namespace velk
