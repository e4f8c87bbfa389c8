// Narrowing the data set to one group of individuals or one locus set, and widening it again:
// the sub-matrix builders and the two selections that keep the whole data set in the reserves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/dataset.h"
#include "core/groups.h"
#include "util/labels.h"
#include "util/reporter.h"

namespace velk {

// A sub-matrix in the layout of DataMatrix with the names of its individuals (or loci).
struct SubMatrix {
  std::vector<uint8_t> matrix;
  LabelList labels;
  uint32_t count = 0;
};

// The group's members in the order of the source individuals. Fails ("Ordering Filter/Indiv
// failed." message) unless every member matches exactly one individual: a member without an
// individual, or a member whose name two individuals carry.
std::optional<AStr20> OrderGroupMembers(const AStr20& members, const LabelList& source_names,
                                        uint32_t source_count, Reporter& reporter);

// The columns of group `group` of GroupList taken from `source` (source_count individuals by
// locus_count loci), in the source's individual order. Fails with its message and allocates
// nothing that outlives it; never touches the data set.
std::optional<SubMatrix> SelGrpOnly(const std::vector<uint8_t>& source,
                                    const TDynFilterArray& GroupList, size_t group,
                                    const LabelList& source_names, uint32_t source_count,
                                    uint32_t locus_count, Reporter& reporter);

// The rows of locus set `set` of LocusSetList taken from `source` (indiv_count individuals by
// source_count loci). The members must follow the loci's matrix order, else it fails.
std::optional<SubMatrix> SelLocSetOnly(const std::vector<uint8_t>& source,
                                       const TDynFilterArray& LocusSetList, size_t set,
                                       const LabelList& source_names, uint32_t source_count,
                                       uint32_t indiv_count, Reporter& reporter);

// Makes group n the current data set (0: the whole data set), building from the reserve while a
// group is selected. A failed selection leaves the data set, the reserve and CurrentGroup as they
// were. True when group n is now the current one.
bool SelectGroup(DataSet& d, const TDynFilterArray& GroupList, uint32_t n, Reporter& reporter);

// Applies locus set `next` (0: all loci) after `previous`. While a group is selected it only
// warns and sets CurrentLocusSet back to previous; a failed builder does the same and leaves the
// data set as it was. True when locus set `next` now forms the data set.
bool SelectLocusSet(DataSet& d, const TDynFilterArray& LocusSetList, uint32_t& CurrentLocusSet,
                    uint32_t previous, uint32_t next, Reporter& reporter);

}  // namespace velk
