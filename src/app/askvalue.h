// The "QBox" question box: a caption, three text lines and one edit field.
#pragma once

#include <string>

#include "app/form.h"
#include "app/ui.h"

namespace velk {

struct QBoxForm : Form {
  std::string caption;
  std::string Label1, Label2, Label3;
  std::string Edit1;

  std::string Caption() const override { return caption; }
  void Visit(FormVisitor& v) override {
    v.Label("Label1", Label1);
    v.Label("Label2", Label2);
    v.Label("Label3", Label3);
    v.Edit("Edit1", "", Edit1);
  }
};

struct AskValueResult {
  bool ok = false;     // only "OK" confirms
  std::string value;   // the edit field's text, returned in both cases
};

AskValueResult AskValue(Ui& ui, const std::string& caption, const std::string& line1,
                        const std::string& line2, const std::string& line3,
                        const std::string& value);

}  // namespace velk
