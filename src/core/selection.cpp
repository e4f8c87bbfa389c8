#include "core/selection.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace velk {

namespace {

constexpr const char* kOrderingFailed =
    "Ordering Filter/Indiv failed.\r\n [This can happen e.g. if the individual names in your "
    "group filter do not match your actual individual names]";

// Installs a sub-matrix of individuals as the current data set.
void InstallIndividuals(DataSet& d, SubMatrix&& sub) {
  d.DataMatrix = std::move(sub.matrix);
  d.IndivLabels = std::move(sub.labels);
  d.IndivCount = static_cast<uint16_t>(sub.count);  // at most kMaxCount members
}

void InstallLoci(DataSet& d, SubMatrix&& sub) {
  d.DataMatrix = std::move(sub.matrix);
  d.LocusLabels = std::move(sub.labels);
  d.LocusCount = sub.count;
}

// The first `limit` of the names, cut to label length.
LabelList CappedLabels(const AStr20& names, size_t limit) {
  LabelList labels;
  for (const auto& name : names) {
    if (labels.size() >= limit) break;
    labels.push_back(Str20(name));
  }
  return labels;
}

}  // namespace

std::optional<AStr20> OrderGroupMembers(const AStr20& members, const LabelList& source_names,
                                        uint32_t source_count, Reporter& reporter) {
  // Visiting every member for every individual costs individuals x members comparisons; counting
  // each member name once gives the same list (an individual's name, as often as it is a member)
  // in one pass over each.
  std::unordered_map<std::string, uint32_t> multiplicity;
  for (const auto& m : members) ++multiplicity[m];
  AStr20 ordered;
  ordered.reserve(members.size());
  const size_t n = std::min<size_t>(source_count, source_names.size());
  for (size_t i = 0; i < n; ++i) {
    auto it = multiplicity.find(source_names[i]);
    if (it == multiplicity.end()) continue;
    for (uint32_t k = 0; k < it->second; ++k) ordered.push_back(source_names[i]);
    if (ordered.size() > members.size()) break;  // a member name two individuals carry
  }
  if (ordered.size() != members.size()) {
    reporter.Error(kOrderingFailed);
    return std::nullopt;
  }
  return ordered;
}

std::optional<SubMatrix> SelGrpOnly(const std::vector<uint8_t>& source,
                                    const TDynFilterArray& GroupList, size_t group,
                                    const LabelList& source_names, uint32_t source_count,
                                    uint32_t locus_count, Reporter& reporter) {
  if (group >= GroupList.size()) {
    reporter.Error("SelGrpOnly: Specified group does not exit");
    return std::nullopt;
  }
  std::optional<AStr20> ordered =
      OrderGroupMembers(GroupList[group].Members, source_names, source_count, reporter);
  if (!ordered) return std::nullopt;

  SubMatrix sub;
  sub.labels = CappedLabels(*ordered, kMaxCount);
  const size_t m = sub.labels.size();
  // The walk finds the source column of each member; the cells are then copied locus by locus,
  // so that both matrices are read and written in their storage order.
  std::vector<size_t> columns;
  columns.reserve(m);
  for (size_t i = 0; i < source_count && columns.size() < m; ++i)
    if (source_names[i] == sub.labels[columns.size()]) columns.push_back(i);
  if (columns.size() != m) {
    reporter.Error("SelGrpOnly: #indiv names does not match");
    return std::nullopt;
  }
  sub.matrix.resize(m * locus_count);
  for (size_t l = 0; l < locus_count; ++l) {
    const uint8_t* from = source.data() + l * source_count;
    uint8_t* to = sub.matrix.data() + l * m;
    for (size_t k = 0; k < m; ++k) to[k] = from[columns[k]];
  }
  sub.count = static_cast<uint32_t>(m);
  return sub;
}

std::optional<SubMatrix> SelLocSetOnly(const std::vector<uint8_t>& source,
                                       const TDynFilterArray& LocusSetList, size_t set,
                                       const LabelList& source_names, uint32_t source_count,
                                       uint32_t indiv_count, Reporter& reporter) {
  if (set >= LocusSetList.size()) {
    reporter.Error("SelLocSetOnly: Specified locus set does not exit");
    return std::nullopt;
  }
  SubMatrix sub;
  sub.labels = CappedLabels(LocusSetList[set].Members, kMaxLoci);
  const size_t m = sub.labels.size();
  // More members than loci can never all be found: refused before a matrix of their size is made.
  if (m > source_count) {
    reporter.Error("SelGrpOnly: #locus names does not match");
    return std::nullopt;
  }
  sub.matrix.assign(m * indiv_count, kAbsent);
  // The walk only looks for the next member: members out of the loci's order are not found.
  size_t e = 0;
  for (size_t l = 0; l < source_count && l < source_names.size() && e < m; ++l) {
    if (source_names[l] != sub.labels[e]) continue;
    std::copy_n(source.begin() + static_cast<ptrdiff_t>(l * indiv_count), indiv_count,
                sub.matrix.begin() + static_cast<ptrdiff_t>(e * indiv_count));
    ++e;
  }
  if (e != m) {
    reporter.Error("SelGrpOnly: #locus names does not match");
    return std::nullopt;
  }
  sub.count = static_cast<uint32_t>(m);
  return sub;
}

bool SelectGroup(DataSet& d, const TDynFilterArray& GroupList, uint32_t n, Reporter& reporter) {
  if (n == static_cast<uint32_t>(d.CurrentGroup) || GroupList.empty())
    return n == static_cast<uint32_t>(d.CurrentGroup);
  if (n == 0) {
    d.DataMatrix = std::move(d.FullMatrix);
    d.IndivLabels = std::move(d.FullIndivLabels);
    d.IndivCount = d.FullIndivCount;
    std::vector<uint8_t>().swap(d.FullMatrix);
    ClearLabels(d.FullIndivLabels);
    d.FullIndivCount = 0;
    d.CurrentGroup = 0;
    return true;
  }
  // From all data the current matrix is the source, and is kept aside once the group is built;
  // from another group the matrix kept aside is. Built before anything moves, so that a failure
  // leaves the data set as it was.
  const bool from_all = d.CurrentGroup == 0;
  std::optional<SubMatrix> sub = from_all
                                     ? SelGrpOnly(d.DataMatrix, GroupList, n, d.IndivLabels,
                                                  d.IndivCount, d.LocusCount, reporter)
                                     : SelGrpOnly(d.FullMatrix, GroupList, n, d.FullIndivLabels,
                                                  d.FullIndivCount, d.LocusCount, reporter);
  if (!sub) return false;
  if (from_all) {
    d.FullMatrix = std::move(d.DataMatrix);
    d.FullIndivLabels = std::move(d.IndivLabels);
    d.FullIndivCount = d.IndivCount;
  }
  InstallIndividuals(d, std::move(*sub));
  d.CurrentGroup = static_cast<int32_t>(n);
  return true;
}

bool SelectLocusSet(DataSet& d, const TDynFilterArray& LocusSetList, uint32_t& CurrentLocusSet,
                    uint32_t previous, uint32_t next, Reporter& reporter) {
  if (previous == next) return true;
  if (d.CurrentGroup != 0) {
    reporter.Ask(
        "Sorry, but locus sets can currently only be applied to the entire data set (AllData)",
        "Warning", Buttons::OK);
    CurrentLocusSet = previous;
    return false;
  }
  if (next == 0) {
    d.DataMatrix = std::move(d.LociFullMatrix);
    d.LocusLabels = std::move(d.LociFullLocusLabels);
    d.LocusCount = d.LociFullLocusCount;
    std::vector<uint8_t>().swap(d.LociFullMatrix);
    ClearLabels(d.LociFullLocusLabels);
    d.LociFullLocusCount = 0;
    CurrentLocusSet = 0;
    return true;
  }
  // As for groups: all loci are the source and are kept aside, or the loci kept aside are.
  const bool from_all = previous == 0;
  std::optional<SubMatrix> sub =
      from_all ? SelLocSetOnly(d.DataMatrix, LocusSetList, next, d.LocusLabels, d.LocusCount,
                               d.IndivCount, reporter)
               : SelLocSetOnly(d.LociFullMatrix, LocusSetList, next, d.LociFullLocusLabels,
                               d.LociFullLocusCount, d.IndivCount, reporter);
  if (!sub) {
    CurrentLocusSet = previous;
    return false;
  }
  if (from_all) {
    d.LociFullMatrix = std::move(d.DataMatrix);
    d.LociFullLocusLabels = std::move(d.LocusLabels);
    d.LociFullLocusCount = d.LocusCount;
  }
  InstallLoci(d, std::move(*sub));
  CurrentLocusSet = next;
  return true;
}

}  // namespace velk
