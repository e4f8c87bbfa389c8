// The dialogs of "Reproducibility From Replicates..." and "Clone Groups...".
#pragma once

#include <string>
#include <vector>

#include "app/form.h"

namespace velk {

struct TReplicatesDlg : Form {
  int RadioGroup1 = 0;     // pairing: 0 the name suffix, 1 the members of the group "Replicates"
  std::string Edit1;       // the suffix
  bool CheckBox1 = false;  // remove the loci above the threshold and the replicate samples
  std::string Edit2;       // error threshold, percent
  std::string Edit3;       // tab-separated table file; empty: none

  std::string Caption() const override { return "Reproducibility From Replicates"; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup1", "Replicates",
            {"Individuals whose name ends with the suffix",
             "Members of the group \"Replicates\" (their names end with the suffix)"},
            RadioGroup1);
    v.Edit("Edit1", "Name suffix of a replicate:", Edit1, EditKind::Text, 20);
    v.BeginFrame("GroupBox1", "Removal");
    v.Check("CheckBox1", "Remove the loci above the error threshold and the replicate samples",
            CheckBox1);
    v.Edit("Edit2", "Error threshold (%):", Edit2, EditKind::Text, 10);
    v.EndFrame();
    v.Edit("Edit3", "Tab-separated table file (empty: none):", Edit3);
  }
};

struct TCloneGroupsDlg : Form {
  std::string matrix;      // the label of the current similarity matrix
  std::string suggestion;  // the threshold from the replicate pairs; empty: none found
  std::string Edit1;       // distance threshold
  int RadioGroup1 = 2;     // 0 nearest, 1 average, 2 farthest neighbour
  int RadioGroup2 = 0;     // 0 write only, 1 add groups, 2 clone-corrected data set
  // The levels of groups that may stand for the populations of the clone correction: item k
  // is level k + 2 (one level below AllData first).
  std::vector<std::string> levels = {"Groups one level below AllData"};
  int ComboBox1 = 0;
  std::string Edit2;  // tab-separated table file; empty: none

  std::string Caption() const override { return "Clone Groups"; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", "Distance: 1 - similarity of the current matrix " + matrix);
    v.Label("Label2", suggestion.empty()
                          ? std::string("No replicate pairs: no threshold to suggest")
                          : "Largest distance between replicate pairs: " + suggestion);
    v.Edit("Edit1", "Distance threshold:", Edit1, EditKind::Text, 20);
    v.Radio("RadioGroup1", "Threshold rule",
            {"Nearest neighbour (single linkage)", "Average neighbour (UPGMA)",
             "Farthest neighbour (complete linkage)"},
            RadioGroup1);
    v.Radio("RadioGroup2", "Clone groups",
            {"Write them to the analysis file",
             "Also add them as groups \"Clones/1\", \"Clones/2\", ...",
             "Also keep one individual per clone group and population (clone correction)"},
            RadioGroup2);
    v.Combo("ComboBox1", "Populations of the clone correction:", levels, ComboBox1);
    v.Edit("Edit2", "Tab-separated table file (empty: none):", Edit2);
  }
};

}  // namespace velk
