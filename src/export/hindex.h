// The two input files of a hybrid-index analysis: the band matrix of a group of test
// individuals, and the band frequencies of two parental groups with their missing cells
// replaced at random.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/dataset.h"
#include "core/groups.h"
#include "export/export_common.h"
#include "util/random.h"
#include "util/reporter.h"

namespace velk {

struct HindexGroups {
  uint32_t parent1 = 1, parent2 = 1, test = 1;  // indices into GroupList
};

// Writes the "_indiv" file to `indiv` and the "_parents" file to `parents`. Selects the test
// group and each parent in turn (the data set changes meanwhile) and always ends with the group
// that was selected before. presence_fraction and rng govern the replacement of the parents'
// missing cells, as "&Replace Missing Data" does.
ExportEnd ExportHindex(std::ostream& indiv, std::ostream& parents, DataSet& d,
                       const TDynFilterArray& GroupList, const HindexGroups& groups,
                       double presence_fraction, Random& rng, Reporter& reporter);

}  // namespace velk
