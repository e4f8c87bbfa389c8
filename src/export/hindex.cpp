/*
 * Writes the two hybrid-index input files by switching the data set between groups. It selects the
 * test group, writes that group's band matrix to `indiv`, and then selects each parent group in
 * turn to take its band frequencies. Only after that does it write both parents' frequencies to
 * `parents`. GroupRestorer is created first, so the group that was current before the call is
 * selected again on every return. A failure to select the test group returns NoFile before
 * anything is written. A failure to select a parent leaves `indiv` complete and `parents` empty.
 */
#include "export/hindex.h"

#include <string>
#include <vector>

#include "core/filter.h"
#include "core/selection.h"
#include "util/format.h"

namespace velk {

namespace {

// Selects the group that was current when the export began, whichever way it ends.
class GroupRestorer {
 public:
  // The current group is captured here, before ExportHindex makes its first SelectGroup call.
  GroupRestorer(DataSet& d, const TDynFilterArray& GroupList, Reporter& reporter)
      : d_(d), list_(GroupList), reporter_(reporter), group_(d.CurrentGroup) {}
  // Runs on every return path, including NoFile and Stopped, and ignores the result of
  // SelectGroup.
  ~GroupRestorer() { SelectGroup(d_, list_, static_cast<uint32_t>(group_), reporter_); }
  // A copy would select the saved group a second time when it is destroyed.
  GroupRestorer(const GroupRestorer&) = delete;
  GroupRestorer& operator=(const GroupRestorer&) = delete;

 private:
  DataSet& d_;
  const TDynFilterArray& list_;
  Reporter& reporter_;
  int32_t group_;
};

std::string LocusPrefix(const DataSet& d, unsigned l) {
  // With locus labels present, the row starts "name # "; without them it starts with no label.
  return d.LocusLabelCount() > 0 ? d.LocusLabels[l - 1] + " # " : "";
}

// The band frequency of every locus in the current data set, its missing cells replaced at
// random on a copy: presences divided by the number of individuals.
std::vector<long double> BandFrequencies(const DataSet& d, double presence_fraction, Random& rng) {
  // Missing cells are replaced in `filled`, which is a copy, so the data set's own matrix keeps
  // its missing codes.
  std::vector<uint8_t> filled(d.DataMatrix.size());
  ReplaceMissing(d.DataMatrix, filled, presence_fraction, rng);
  std::vector<long double> freq(d.LocusCount);
  for (unsigned l = 1; l <= d.LocusCount; ++l) {
    size_t presences = 0;
    // The comparison adds 1 for each presence and 0 otherwise.
    for (unsigned i = 1; i <= d.IndivCount; ++i) presences += filled[d.Offset(i, l)] == kPresent;
    // For example, 3 presences over 4 individuals give 0.75.
    freq[l - 1] = static_cast<long double>(presences) / d.IndivCount;
  }
  return freq;
}

}  // namespace

ExportEnd ExportHindex(std::ostream& indiv, std::ostream& parents, DataSet& d,
                       const TDynFilterArray& GroupList, const HindexGroups& groups,
                       double presence_fraction, Random& rng, Reporter& reporter) {
  GroupRestorer restore(d, GroupList, reporter);
  if (!SelectGroup(d, GroupList, groups.test, reporter)) return ExportEnd::NoFile;

  PutLine(indiv, "Individual");
  // The header is the test group's name, then " # ", then each individual name followed by a
  // blank.
  std::string names = GroupList[groups.test].Name + " # ";
  for (const auto& name : d.IndivLabels) names += name + " ";
  PutLine(indiv, names);
  // Missing cells are written as NA.
  const CellWords words{"1 ", "0 ", "NA "};
  for (unsigned l = 1; l <= d.LocusCount; ++l) {
    auto cells = LocusCells(d, l, words);
    if (!cells) {
      reporter.Error("Data Error. Could not complete hindex export of data file");
      return ExportEnd::Stopped;
    }
    PutLine(indiv, LocusPrefix(d, l) + *cells);
  }

  // Both parents' frequencies are taken before any line goes to `parents`.
  std::vector<long double> freq[2];
  const uint32_t parent[2] = {groups.parent1, groups.parent2};
  for (int k = 0; k < 2; ++k) {
    // Each selection replaces the data set, so the frequencies are taken right after it, while
    // that parent is current.
    if (!SelectGroup(d, GroupList, parent[k], reporter)) return ExportEnd::Stopped;
    freq[k] = BandFrequencies(d, presence_fraction, rng);
  }

  PutLine(parents, "Parental");
  PutLine(parents, GroupList[groups.parent1].Name + " " + GroupList[groups.parent2].Name + " #");
  for (unsigned l = 1; l <= d.LocusCount; ++l) {
    // Each line holds the optional label, then "D", then the frequencies of parent 1 and parent 2
    // in that order.
    PutLine(parents, LocusPrefix(d, l) + "D " + RealToText(freq[0][l - 1]) + " " +
                         RealToText(freq[1][l - 1]));
  }
  return ExportEnd::Complete;
}

}  // namespace velk
