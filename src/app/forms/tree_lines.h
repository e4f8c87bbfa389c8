// "Tree Line Ending": whether a tree line written to a tree file ends with a NUL byte.
#pragma once

#include <string>

#include "app/form.h"

namespace velk {

struct TTreeLineDlg : Form {
  bool CheckBox1 = true;

  std::string Caption() const override { return "Tree Line Ending"; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", "VELK's own tree readers accept tree lines with or without the NUL byte.");
    v.Label("Label2", "Other programs (R ape, DendroPy) read tree lines better without it.");
    v.Check("CheckBox1", "End every tree line with a NUL byte (the classic tree file format)",
            CheckBox1);
  }
};

}  // namespace velk
