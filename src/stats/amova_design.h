// The AMOVA hierarchy taken from the group list: populations are the groups one level below a
// base group (AllData, or the selected group), regions their sub-groups' parents when the
// analysis has two levels.
#pragma once

#include <string>
#include <vector>

#include "core/groups.h"
#include "stats/amova.h"
#include "util/labels.h"

namespace velk {

// The groups one level below `base` (entries after entry 0 named base + "/" + a name without
// "/"), as indices into the list, in list order.
std::vector<size_t> AmovaPopulationGroups(const TDynFilterArray& groups, const std::string& base);
// The groups two levels below `base` whose parent is one of the population groups.
std::vector<size_t> AmovaSubGroups(const TDynFilterArray& groups, const std::string& base);

struct AmovaHierarchy {
  AmovaDesign design;
  // Names of the groups behind the design: one level, the populations; two levels, the regions
  // (groups one level below base) and the populations (their sub-groups).
  std::vector<std::string> pop_names;
  std::vector<std::string> region_names;
  std::string error;  // when not empty, no design could be made and this says why
};

// The design for the individuals `labels` (the current data set). Groups and members that name
// no current individual are left out, so a selection narrows the analysis. Individuals in no
// group of a level, or in more than one, are listed in the error rather than guessed at.
AmovaHierarchy BuildAmovaHierarchy(const TDynFilterArray& groups, const std::string& base,
                                   const LabelList& labels, bool two_levels);

}  // namespace velk
