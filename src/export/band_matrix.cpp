/*
 * Writes the band matrix with one line per locus, for NTSYSpc and SynTax, and the SynTax label
 * files and the OTU name list. Every writer streams straight to `out` through PutLine, so a bad
 * cell code found partway leaves the earlier lines written and returns Stopped. The two matrix
 * writers differ only in their header lines and in the CellWords they pass to WriteLocusRows. The
 * three label writers share WriteLabelFile and differ in the list, the count line and the message.
 */
#include "export/band_matrix.h"

#include <optional>
#include <string>

namespace velk {

namespace {

// Each name is followed by a blank, so {"a", "b"} gives "a b " with a trailing blank, and an empty
// list gives an empty line.
std::string Joined(const LabelList& names) {
  std::string s;
  for (const auto& name : names) s += name + " ";
  return s;
}

// A label file: the count line when given, then one label a line; refused without labels.
ExportEnd WriteLabelFile(std::ostream& out, const LabelList& labels,
                         const std::optional<std::string>& count_line, const std::string& refusal,
                         Reporter& reporter) {
  // Checked before anything is written, so a refused label file stays empty even though the result
  // is Stopped.
  if (labels.empty()) {
    reporter.Error(refusal);
    return ExportEnd::Stopped;
  }
  // The OTU list passes no count line; the SynTax label files pass a count taken from the data
  // set's counts, not from the size of the list.
  if (count_line) PutLine(out, *count_line);
  for (const auto& name : labels) PutLine(out, name);
  return ExportEnd::Complete;
}

// One line per locus with the words of its cells; false (after the message) at a foreign code.
bool WriteLocusRows(std::ostream& out, const DataSet& d, const CellWords& words,
                    const std::string& error, Reporter& reporter) {
  // Loci are numbered from 1, as LocusCells and CellAt take them.
  for (unsigned l = 1; l <= d.LocusCount; ++l) {
    auto cells = LocusCells(d, l, words);
    if (!cells) {
      reporter.Error(error);
      return false;
    }
    PutLine(out, *cells);
  }
  return true;
}

}  // namespace

// Header for 3 loci and 5 individuals: "1 3L 5L 1 -9". The -9 matches the missing word used in the
// rows below.
ExportEnd ExportNTSYSpc(std::ostream& out, const DataSet& d, Reporter& reporter) {
  PutLine(out, "\"VELK exported data");
  PutLine(out,
          "1 " + std::to_string(d.LocusCount) + "L " + std::to_string(d.IndivCount) + "L 1 -9");
  PutLine(out, Joined(d.LocusLabels));
  PutLine(out, Joined(d.IndivLabels));
  // All three words are three characters wide, so the columns of the rows line up.
  if (!WriteLocusRows(out, d, {"1  ", "0  ", "-9 "},
                      "Data Error. Could not complete NTSYSpc export of data file", reporter))
    return ExportEnd::Stopped;
  return ExportEnd::Complete;
}

ExportEnd ExportSynTax(std::ostream& out, const DataSet& d, Reporter& reporter) {
  PutLine(out, "VELK_Data");
  PutLine(out, std::to_string(d.LocusCount) + " " + std::to_string(d.IndivCount));
  // SynTax writes missing cells as -1, and its words are one character narrower than the NTSYSpc
  // ones.
  if (!WriteLocusRows(out, d, {"1 ", "0 ", "-1 "},
                      "Data Error. Could not complete saving of data file", reporter))
    return ExportEnd::Stopped;
  // An empty line closes the SynTax main file after the last locus.
  PutLine(out);
  return ExportEnd::Complete;
}

ExportEnd ExportSynTaxIndivLabels(std::ostream& out, const DataSet& d, Reporter& reporter) {
  return WriteLabelFile(out, d.IndivLabels, std::to_string(d.IndivCount),
                        "No individual names. Could not export indiv labels", reporter);
}

ExportEnd ExportSynTaxLocusLabels(std::ostream& out, const DataSet& d, Reporter& reporter) {
  return WriteLabelFile(out, d.LocusLabels, std::to_string(d.LocusCount),
                        "No locus names. Could not export  locus labels", reporter);
}

ExportEnd ExportOTUList(std::ostream& out, const DataSet& d, Reporter& reporter) {
  return WriteLabelFile(out, d.IndivLabels, std::nullopt,
                        "No individual names. Could not export OTU list", reporter);
}

}  // namespace velk
