// The dialogs of data removal and missing-data replacement: the missing-data threshold
// ("Data removal..."), the band-frequency threshold ("Data removal") and the replacement
// settings ("Missing Data Replacement...").
#pragma once

#include <string>
#include <vector>

#include "app/form.h"

namespace velk {

// Threshold of the two missing-data removals, as a whole percentage of at most two digits.
struct TMissingDataRemovalDlg : Form {
  std::string Edit1;

  std::string Caption() const override { return "Data removal..."; }
  bool ConfirmDestroysData() const override { return true; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", "Remove data with more than x% missing data:");
    v.Edit("Edit1", "", Edit1, EditKind::Digits, 2);
    v.Label("Label2", "%");
  }
};

// Threshold of the four band-frequency removals: any number, with the command's prompt.
struct TThresholdRemovalDlg : Form {
  std::string Label1;  // the prompt, set by the command
  std::string Edit1;

  std::string Caption() const override { return "Data removal"; }
  bool ConfirmDestroysData() const override { return true; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", Label1);
    v.Edit("Edit1", "", Edit1);
    v.Label("Label2", "%");
  }
};

// The share of missing cells that replacement turns into presences.
struct TMissingDataReplacementDlg : Form {
  static constexpr int kAbsences = 0, kPresences = 1, kShare = 2;
  int RadioGroup1 = kShare;
  std::string Edit1;  // whole percentage, two digits at most, for kShare

  std::string Caption() const override { return "Missing Data Replacement..."; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup1", "",
            {"Replace all missing data with absences", "Replace all missing data with presences",
             "Missing data which will be replaced by presences:"},
            RadioGroup1);
    v.Edit("Edit1", "", Edit1, EditKind::Digits, 2);
    v.Label("Label1", "%");
  }
};

}  // namespace velk
