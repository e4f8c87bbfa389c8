// "Reproducibility Record": whether each block of the analysis output file is followed by the
// remark line that says what it was computed from.
#pragma once

#include <string>

#include "app/form.h"

namespace velk {

struct TReproducibilityDlg : Form {
  bool CheckBox1 = false;

  std::string Caption() const override { return "Reproducibility Record"; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", "After each block written to the analysis output file, one remark line:");
    v.Label("Label2", "program version, seed, data file and its SHA-256, filters since loading.");
    v.Check("CheckBox1", "Write the reproducibility record", CheckBox1);
  }
};

}  // namespace velk
