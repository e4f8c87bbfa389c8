/*
 * Provides the helpers that the export writers share. These turn a row or a column of cell codes
 * into the words of a format, and find individual names that the cut to kLabelMax would make
 * equal. They also find labels that hold forbidden characters, join names for messages, and derive
 * the names of companion files. IndivCells and LocusCells walk the matrix through CellAt with
 * indices that start at 1. They stop at the first code that CellWords does not know and return
 * nothing, and the caller then reports the error.
 */
#include "export/export_common.h"

#include <algorithm>
#include <unordered_map>

#include "util/labels.h"

namespace velk {

// With zero loci the result is an empty string, not nothing, so the writer still puts out a line.
std::optional<std::string> IndivCells(const DataSet& d, unsigned i, const CellWords& words) {
  std::string s;
  for (unsigned l = 1; l <= d.LocusCount; ++l) {
    auto w = words.For(d.CellAt(i, l));
    if (!w) return std::nullopt;
    s += *w;
  }
  return s;
}

std::optional<std::string> LocusCells(const DataSet& d, unsigned l, const CellWords& words) {
  std::string s;
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    auto w = words.For(d.CellAt(i, l));
    if (!w) return std::nullopt;
    s += *w;
  }
  return s;
}

std::vector<std::string> CutTwins(const std::vector<std::string>& labels) {
  std::unordered_map<std::string, int> seen;
  // Only labels at least kLabelMax long are counted, because shorter ones cannot have been cut.
  // Two equal short labels are therefore never reported here.
  for (const auto& label : labels)
    if (label.size() >= kLabelMax) ++seen[label];
  std::vector<std::string> twins;
  for (const auto& label : labels) {
    auto it = seen.find(label);
    if (it != seen.end() && it->second > 1) {
      twins.push_back(label);
      // Zeroing the count keeps later occurrences of the same label from being listed again.
      it->second = 0;
    }
  }
  return twins;
}

bool RefuseCutTwins(const DataSet& d, Reporter& reporter) {
  const std::vector<std::string> twins = CutTwins(d.IndivLabels);
  // False means the export may go on. True means the message has been shown already.
  if (twins.empty()) return false;
  reporter.Error("Several individuals share each of these names, cut to " +
                 std::to_string(kLabelMax) + " characters: " + JoinNames(twins) +
                 ". A reader of the file could not tell them apart; nothing was exported.");
  return true;
}

std::vector<std::string> LabelsHolding(const std::vector<std::string>& labels,
                                       std::string_view bad) {
  std::vector<std::string> found;
  for (const auto& label : labels)
    if (label.find_first_of(bad) != std::string::npos &&
        std::find(found.begin(), found.end(), label) == found.end())
      found.push_back(label);
  return found;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string s;
  // The separator goes only between names: {"a", "b"} gives "a, b", and an empty list gives "".
  for (const auto& name : names) s += (s.empty() ? "" : ", ") + name;
  return s;
}

std::string DerivedFileName(const std::string& path, const std::string& suffix) {
  // Only "/" separates folders here; the file name is what follows the last one.
  const size_t name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < name_start) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace velk
