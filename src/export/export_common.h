// What every export writer shares: how a writer ended, the CR LF line, and the cell codes of the
// data set turned into the words of a format.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/dataset.h"
#include "util/reporter.h"

namespace velk {

// How an export writer ended. Only a complete file may replace the target: the caller renames
// its temporary file over the target for Complete and drops it otherwise.
enum class ExportEnd {
  Complete,
  Stopped,  // a message was shown after writing had begun
  NoFile,   // a message was shown before anything was written
};

inline void PutLine(std::ostream& out, const std::string& text = "") { out << text << "\r\n"; }

// The word a format uses for each cell code; nothing for a code that is not 1, 0 or 9.
struct CellWords {
  std::string presence, absence, missing;
  std::optional<std::string> For(uint8_t code) const {
    if (code == kPresent) return presence;
    if (code == kAbsent) return absence;
    if (code == kMissing) return missing;
    return std::nullopt;
  }
};

// The words of individual i over every locus in matrix order, each word as given (a format's
// separator belongs to its words); nothing when a cell holds another code.
std::optional<std::string> IndivCells(const DataSet& d, unsigned i, const CellWords& words);
// The same for locus l over every individual in matrix order.
std::optional<std::string> LocusCells(const DataSet& d, unsigned l, const CellWords& words);

// The labels that occur more than once at the full label length: names the cut to that length
// may have made equal, which a reader of the file could not tell apart. Each listed once, in
// list order.
std::vector<std::string> CutTwins(const std::vector<std::string>& labels);
// Refuses the export, with a message naming them, when the individual names hold cut twins.
bool RefuseCutTwins(const DataSet& d, Reporter& reporter);

// The labels, each listed once in list order, that hold one of the characters of `bad`.
std::vector<std::string> LabelsHolding(const std::vector<std::string>& labels,
                                       std::string_view bad);
// "a", "b" and "c" as a, b, c.
std::string JoinNames(const std::vector<std::string>& names);

// A file name derived from `path` by a suffix: inserted before the last "." of the file name
// itself (a "." in a folder name does not count), or appended when the file name has none.
// "run.2/syntax.txt" with "_rowlabels" gives "run.2/syntax_rowlabels.txt".
std::string DerivedFileName(const std::string& path, const std::string& suffix);

}  // namespace velk
