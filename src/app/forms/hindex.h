// "hindex export filter": the two parental groups and the group of individuals to be tested.
#pragma once

#include <string>
#include <vector>

#include "app/form.h"

namespace velk {

struct THinExpFilt : Form {
  std::vector<std::string> groups;  // display names of all groups, AllData first
  int ComboBox1 = 1;                // parent 1
  int ComboBox2 = 1;                // parent 2
  int ComboBox3 = 1;                // individuals to be tested

  std::string Caption() const override { return "hindex export filter"; }
  void Visit(FormVisitor& v) override {
    v.BeginFrame("Bevel1", "");
    v.Combo("ComboBox1", "Select Parent 1", groups, ComboBox1);
    v.Combo("ComboBox2", "Select Parent 2", groups, ComboBox2);
    v.Combo("ComboBox3", "Individuals to be tested", groups, ComboBox3);
    v.EndFrame();
  }
};

}  // namespace velk
