#include "core/writer.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace velk {

namespace {

// A label from the list, or the default name with its number when the list has none there.
std::string LabelOr(const LabelList& labels, size_t k, const char* prefix) {
  if (k < labels.size()) return labels[k];
  return prefix + std::to_string(k + 1);
}

// The message for a label the reader would take apart, or empty when it reads back as written:
// an end-of-data symbol would end the block at its line, a remark symbol would cut the line, a
// delimiter would split the name in two, an empty name would vanish.
std::string UnwritableLabel(const std::string& label, const FileFormat& f) {
  const std::pair<char, const char*> symbols[] = {
      {f.EndOfDataSymbol, "end-of-data symbol"},
      {f.OpenRemarkSymbol, "open-remark symbol"},
      {f.CloseRemarkSymbol, "close-remark symbol"},
  };
  const std::string quoted = "The label \"" + label + "\" ";
  const std::string tail = ". The data matrix was not saved.";
  for (const auto& [symbol, name] : symbols)
    if (label.find(symbol) != std::string::npos)
      return quoted + "holds the " + name + " \"" + std::string(1, symbol) + "\"" + tail;
  if (label.empty()) return "An empty label cannot be written" + tail;
  for (char c : label)
    if (IsDelimiter(c)) return quoted + "holds a blank or a control character" + tail;
  return {};
}

std::string FirstUnwritableLabel(const LabelList& labels, size_t count, const FileFormat& f) {
  for (size_t k = 0; k < count && k < labels.size(); ++k)
    if (std::string m = UnwritableLabel(labels[k], f); !m.empty()) return m;
  return {};
}

}  // namespace

bool WriteDataFile(std::ostream& out, const DataSet& d, const FileFormat& f, Reporter& reporter) {
  const size_t n = d.DataLoaded ? d.IndivCount : 0;
  const size_t loci = d.DataLoaded ? d.LocusCount : 0;
  const size_t cols = f.IndivInColumns ? n : loci;
  const size_t rows = f.IndivInColumns ? loci : n;
  const LabelList& col_labels = f.IndivInColumns ? d.IndivLabels : d.LocusLabels;
  const LabelList& row_labels = f.IndivInColumns ? d.LocusLabels : d.IndivLabels;
  const char* col_prefix = f.IndivInColumns ? "OTU" : "Locus";
  const char* row_prefix = f.IndivInColumns ? "Locus" : "OTU";
  // A data set whose matrix is shorter than its counts is written as far as it goes.
  const size_t cells = std::min(n * loci, d.DataMatrix.size());

  // Symbol text per code; 0xFF marks a code no valid data set holds.
  std::array<std::string, 256> symbol;
  symbol[kPresent] = std::string(1, f.PresenceSymbol);
  symbol[kAbsent] = std::string(1, f.AbsenceSymbol);
  symbol[kMissing] = f.DelimitedData && f.AmbiguityNegative ? std::string("-") + f.AmbiguitySymbol
                                                            : std::string(1, f.AmbiguitySymbol);
  if (f.DelimitedData)
    for (uint8_t c : {kPresent, kAbsent, kMissing}) symbol[c] += ' ';

  // A file that would read back as another data set is not written at all.
  std::string refused;
  if (f.ColumnHeader()) refused = FirstUnwritableLabel(col_labels, cols, f);
  if (refused.empty() && f.RowHeader()) refused = FirstUnwritableLabel(row_labels, rows, f);
  if (!refused.empty()) {
    reporter.Error(refused);
    return false;
  }

  std::string text;
  if (f.ColumnHeader()) {
    for (size_t k = 0; k < cols; ++k) text += LabelOr(col_labels, k, col_prefix) + ' ';
    text += "\r\n";
    out << text;
  }
  for (size_t r = 0; r < rows; ++r) {
    text.clear();
    if (f.RowHeader()) text += LabelOr(row_labels, r, row_prefix) + ' ';
    for (size_t c = 0; c < cols; ++c) {
      // Individuals in columns: row r is locus r + 1, column c individual c + 1.
      const size_t offset = f.IndivInColumns ? r * n + c : c * n + r;
      const uint8_t code = offset < cells ? d.DataMatrix[offset] : 0xFF;
      if (code != kPresent && code != kAbsent && code != kMissing) {
        out << text;
        reporter.Error(f.IndivInColumns ? "Data Error. Could not complete saving of data file"
                                        : "Data Error. Could not complete saving of data file(2)");
        return false;
      }
      text += symbol[code];
    }
    text += "\r\n";
    out << text;
  }
  out << f.EndOfDataSymbol << "\r\n";
  return true;
}

}  // namespace velk
