// The dialog of "&File" > "&Import": one importer's options, filled with what the file suggests,
// and a live preview of the first rows and columns as they will be read. The controls carry the
// option names of velk-batch's `import` instruction; each format shows only those it reads.
#pragma once

#include <string>
#include <vector>

#include "app/form.h"
#include "core/import/import.h"

namespace velk {

struct TImportDlg : Form {
  static constexpr int kRows = 0, kColumns = 1;

  TImportDlg(ImportFormat format, std::string path) : format(format), path(std::move(path)) {}

  ImportFormat format;
  std::string path;

  int delimiter = 0;               // item of DelimiterItems(): ',' ';' tab space
  int individuals = kRows;         // individuals are the rows or the columns
  bool header = true;              // a first row of names
  bool names = true;               // a first column of names
  std::string population;          // table: column name or number; report: "*" row number
  bool population_column = false;  // Structure: a second column of population numbers
  std::string presence = "1";
  std::string absence = "0";
  std::string missing;      // codes, separated by commas
  std::string lines = "1";  // Structure: lines an individual
  bool unique_names = false;
  std::string min_call_rate = "0";
  std::string min_reproducibility = "0";

  std::string Caption() const override;
  void Visit(FormVisitor& v) override;

  // Every control from the options a read would use.
  void FillFrom(const ResolvedImportOptions& r);
  // The options the controls hold; an error text naming the control, empty when all are good.
  std::string ToOptions(ImportOptions& options) const;
  // The preview the dialog shows for the controls as they stand.
  PreviewContent Preview() const;
};

// The drop-down items of `delimiter`, in the order of its index.
const std::vector<std::string>& DelimiterItems();

// Checks one `import` option of a script against `format`'s dialog: an error text ("unknown
// option", "not an option of", "bad value") or empty, with `field` set to the value as the
// dialog's control takes it in a `fields` line (yes/no become true/false for the ticks).
std::string ImportOptionField(ImportFormat format, const std::string& name,
                              const std::string& value, std::string& field);

}  // namespace velk
