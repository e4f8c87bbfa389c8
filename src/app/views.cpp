/*
 * Builds the text and colouring that the data and result windows share. DataSummary reads the data
 * set's counts, its matrix and the current group and locus set indexes. ColourByGroup matches
 * individual labels against the member lists in GroupList. It assigns colour indexes in the order
 * groups first colour a label.
 */
#include "app/views.h"

#include <algorithm>
#include <unordered_map>

#include "app/program.h"
#include "util/format.h"

namespace velk {

std::string DataSummary(const Program& p) {
  const DataSet& d = p.data;
  if (!d.DataLoaded) return "No data loaded";
  const uint64_t cells = static_cast<uint64_t>(d.IndivCount) * d.LocusCount;
  // Only cells actually stored are counted, but the share still divides by the full count. For
  // example, 10 x 20 = 200 cells with 30 missing gives a share of 15.
  const size_t stored = std::min<size_t>(cells, d.DataMatrix.size());
  const uint64_t missing =
      std::count(d.DataMatrix.begin(), d.DataMatrix.begin() + stored, kMissing);
  const long double share = cells ? 100.0L * missing / cells : 0.0L;
  std::string group = "AllData";
  // Index 0 and any out-of-range index fall back to "AllData".
  if (d.CurrentGroup > 0 && static_cast<size_t>(d.CurrentGroup) < p.GroupList.size())
    group = p.GroupList[d.CurrentGroup].Name;
  std::string loci = "AllLoci";
  if (p.CurrentLocusSet > 0 && p.CurrentLocusSet < p.LocusSetList.size())
    loci = p.LocusSetList[p.CurrentLocusSet].Name;
  return IntToText(d.IndivCount) + " individuals x " + IntToText(d.LocusCount) + " loci, " +
         IntToText(static_cast<uint32_t>(missing)) + " missing (" + RealToTextWD(share, 1, 2) +
         " %), group: " + group + ", locus set: " + loci;
}

GroupColouring ColourByGroup(const TDynFilterArray& GroupList,
                             const std::vector<std::string>& labels) {
  GroupColouring c;
  c.of_label.assign(labels.size(), -1);
  std::unordered_map<std::string, std::vector<size_t>> where;
  // Every position of a label is kept, so duplicate labels all get the group's colour.
  for (size_t k = 0; k < labels.size(); ++k) where[labels[k]].push_back(k);
  // Two passes: top-level groups first, then the deeper ones for what is still uncoloured.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t g = 1; g < GroupList.size(); ++g) {
      const std::string& name = GroupList[g].Name;
      // "AllData/North" has one slash and counts as top level. "AllData/North/Lake" has two and
      // waits for the second pass.
      const bool top = std::count(name.begin(), name.end(), '/') <= 1;
      if (top != (pass == 0)) continue;
      int index = -1;
      for (const str20& member : GroupList[g].Members) {
        auto it = where.find(member);
        if (it == where.end()) continue;
        for (size_t k : it->second) {
          if (c.of_label[k] != -1) continue;
          // A group takes an index only once it colours a still-uncoloured label. A group that
          // colours nothing gets no entry in groups.
          if (index < 0) {
            index = static_cast<int>(c.groups.size());
            c.groups.push_back(name.rfind("AllData/", 0) == 0 ? name.substr(8) : name);
          }
          c.of_label[k] = index;
        }
      }
    }
  }
  return c;
}

}  // namespace velk
