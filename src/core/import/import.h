// Importers of the files users have: plain tables (CSV, TSV, blanks), presence/absence reports of
// sequencing markers, GenAlEx binary CSV, Structure (dominant) and FSTAT (binary). Each reads a
// file into an ImportedData (the band codes in the data set's layout, the labels and the
// populations), or says why it cannot, naming the file, line, column and value. Nothing here
// touches the program's data set: the caller installs a result only when the whole file read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/labels.h"

namespace velk {

enum class ImportFormat { Table, Report, GenAlEx, Structure, Fstat };

// The script names of the formats ("csv", "report", "genalex", "structure", "fstat").
const char* ImportFormatName(ImportFormat f);
std::optional<ImportFormat> ImportFormatFromName(const std::string& name);

// What the person (or a script) chose. Every field left unset takes the value detected from the
// file, or the format's default; Resolve() says which values a read would use.
struct ImportOptions {
  std::optional<char> delimiter;            // ',' ';' '\t', or ' ' for runs of blanks
  std::optional<bool> individuals_in_rows;  // table: individuals are the rows
  std::optional<bool> header;               // table: a first row of locus (or individual) names
  std::optional<bool> names;                // table: a first column of names
  // Table: a column's header name or its 1-based position ("" none). Report: the 1-based number
  // of the "*" row that names populations ("" none). Structure: "yes" or "no" (a second column of
  // population numbers).
  std::optional<std::string> population;
  std::optional<std::string> presence;                 // code of a band, default "1"
  std::optional<std::string> absence;                  // code of no band, default "0"
  std::optional<std::vector<std::string>> missing;     // codes of missing cells
  std::optional<int> lines;                            // Structure: 1 or 2 lines an individual
  bool unique_names = false;  // make equal names unique by a suffix instead of refusing them
  std::optional<double> min_call_rate;        // report: markers below it are left out
  std::optional<double> min_reproducibility;  // report: markers below it are left out
};

// The options a read would use, every one decided (the dialog shows these).
struct ResolvedImportOptions {
  char delimiter = ',';
  bool individuals_in_rows = true;
  bool header = true;
  bool names = true;
  std::string population;  // "" none
  std::string presence = "1";
  std::string absence = "0";
  std::vector<std::string> missing;
  int lines = 1;
  bool unique_names = false;
  double min_call_rate = 0;
  double min_reproducibility = 0;
};

// Where a read failed: file, line and column (both from 1; 0 when not about one place), the
// value found there, and the whole message shown to the person, which names all four.
struct ImportProblem {
  std::string file;
  uint64_t line = 0;
  uint64_t column = 0;
  std::string value;
  std::string message;
};

struct ImportedData {
  uint32_t indiv_count = 0;
  uint32_t locus_count = 0;
  // Band codes 1 / 0 / 9 locus by locus: individual i, locus l (from 1) at
  // (l - 1) * indiv_count + (i - 1), as the data set holds them.
  std::vector<uint8_t> cells;
  LabelList indiv_labels;  // cut to 20 characters
  LabelList locus_labels;
  // One entry per population in the order first met: its name and its members' labels.
  std::vector<std::pair<std::string, std::vector<std::string>>> populations;
  // Status lines for the person: markers left out by the report's filters, names made unique.
  std::vector<std::string> notes;
};

struct ImportPreview {
  ResolvedImportOptions options;
  // The first rows and columns as they will be read: names, then cells as "1", "0", "?".
  std::vector<std::string> column_names;  // loci shown (first few)
  std::vector<std::string> row_names;     // individuals shown (first few)
  std::vector<std::vector<char>> cells;   // [row][column]: '1', '0', '?'
  uint64_t individuals = 0, loci = 0, groups = 0;
  std::optional<ImportProblem> problem;   // the first problem found, if any
};

ResolvedImportOptions ResolveImport(ImportFormat format, const std::string& path,
                                    const ImportOptions& options);

// Reads the whole file. On failure `problem` is filled and the result is empty.
std::optional<ImportedData> ImportFile(ImportFormat format, const std::string& path,
                                       const ImportOptions& options, ImportProblem& problem);

// Reads what the dialog shows: the first `rows` individuals and `columns` loci, the counts
// and the first problem (the counts come from a pass over the whole file).
ImportPreview PreviewImport(ImportFormat format, const std::string& path,
                            const ImportOptions& options, size_t rows = 8, size_t columns = 12);

}  // namespace velk
