// The "File Parameter Selection" dialog of "&Load" and "&Save DataMatrix": the layout of a data
// file (orientation, names, delimiters, groups) and its six symbols.
#pragma once

#include <string>

#include "app/form.h"
#include "app/program.h"
#include "app/ui.h"
#include "core/reader.h"

namespace velk {

struct TFileParametersDlg : Form {
  static constexpr int kRows = 0, kColumns = 1;
  int RadioGroup1 = kColumns;  // individuals in rows or columns
  bool CheckBox1 = true;       // header presence for individuals
  bool CheckBox2 = false;      // header presence for loci
  bool CheckBox3 = true;       // delimited data
  bool CheckBox4 = true;       // include groups
  // One character each; the person may clear a field.
  std::string Edit1 = "1";                // presence
  std::string Edit2 = "0";                // absence
  std::string Edit3 = "?";                // ambiguity
  std::string Edit4 = "{";                // open remark
  std::string Edit5 = "}";                // close remark
  std::string Edit6 = "*";                // end of data
  bool CheckBox5 = false;                 // ambiguity negative
  bool AmbiguityNegativeVisible = false;  // only saving offers it

  std::string Caption() const override { return "File Parameter Selection"; }
  // Only "Cancel" and Escape cancel; the close control takes the fields as they stand.
  bool CloseControlCancels() const override { return false; }
  void Visit(FormVisitor& v) override {
    v.Radio("RadioGroup1", "Individuals in ...", {"rows", "columns"}, RadioGroup1);
    v.Label("Label1", "Header presence for ...");
    v.Check("CheckBox1", "individuals", CheckBox1);
    v.Check("CheckBox2", "loci", CheckBox2);
    v.Check("CheckBox3", "Delimited data", CheckBox3);
    v.Check("CheckBox4", "Include Groups", CheckBox4);
    v.Edit("Edit1", "Presence", Edit1, EditKind::Char, 1);
    v.Edit("Edit2", "Absence", Edit2, EditKind::Char, 1);
    v.Edit("Edit3", "Ambiguity", Edit3, EditKind::Char, 1);
    v.Edit("Edit4", "OpenRemark", Edit4, EditKind::Char, 1);
    v.Edit("Edit5", "CloseRemark", Edit5, EditKind::Char, 1);
    v.Edit("Edit6", "EndOfData", Edit6, EditKind::Char, 1);
    v.Check("CheckBox5", "Ambiguity negative", CheckBox5, AmbiguityNegativeVisible);
    v.Label("Label2", "NB: The input file ought not contain the characters '<' or '>'.");
  }

  // Every control from the settings. A symbol of '\0' (a field left empty) shows empty.
  void FillFrom(const Settings& s) {
    auto text = [](char c) { return c == '\0' ? std::string() : std::string(1, c); };
    RadioGroup1 = s.IndivInColumns ? kColumns : kRows;
    CheckBox1 = s.IndivHeader;
    CheckBox2 = s.LocusHeader;
    CheckBox3 = s.DelimitedData;
    CheckBox4 = s.IncludeGroups;
    Edit1 = text(s.PresenceSymbol);
    Edit2 = text(s.AbsenceSymbol);
    Edit3 = text(s.AmbiguitySymbol);
    Edit4 = text(s.OpenRemarkSymbol);
    Edit5 = text(s.CloseRemarkSymbol);
    Edit6 = text(s.EndOfDataSymbol);
    CheckBox5 = s.AmbiguityNegative;
  }
  // Every control back into the settings: the first character of each one-character field, or
  // '\0' when the field is empty.
  void StoreInto(Settings& s) const {
    auto symbol = [](const std::string& t) { return t.empty() ? '\0' : t[0]; };
    s.IndivInColumns = RadioGroup1 != kRows;
    s.IndivHeader = CheckBox1;
    s.LocusHeader = CheckBox2;
    s.DelimitedData = CheckBox3;
    s.IncludeGroups = CheckBox4;
    s.PresenceSymbol = symbol(Edit1);
    s.AbsenceSymbol = symbol(Edit2);
    s.AmbiguitySymbol = symbol(Edit3);
    s.OpenRemarkSymbol = symbol(Edit4);
    s.CloseRemarkSymbol = symbol(Edit5);
    s.EndOfDataSymbol = symbol(Edit6);
    s.AmbiguityNegative = CheckBox5;
  }
};

// Shows the dialog filled from the settings and copies every control back into the settings
// however it was closed. `saving` makes "Ambiguity negative" visible. False when cancelled.
bool ShowFileParameters(Program& p, Ui& ui, bool saving);

}  // namespace velk
