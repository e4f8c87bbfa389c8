// The population-genetics exports: an Arlequin project in which every individual is a haplotype
// of its own and the samples are the user's groups, a GenePop file with one population, and a
// Structure input file with the ploidy the user gives. Each encodes presence, absence and missing
// data in its own way.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/dataset.h"
#include "core/groups.h"
#include "export/export_common.h"
#include "util/reporter.h"

namespace velk {

ExportEnd ExportArlequin(std::ostream& out, const DataSet& d, const TDynFilterArray& GroupList,
                         char ambiguity, Reporter& reporter);

// absence_00: absences as 0/0 ("0202"), else as 0/? ("0200"). Names holding a comma, which
// ends a GenePop name, are refused; for Structure, names holding a blank or a tab.
ExportEnd ExportGenePop(std::ostream& out, const DataSet& d, bool absence_00, Reporter& reporter);

// Asks first, when there are groups, whether they become population numbers.
ExportEnd ExportStructure(std::ostream& out, const DataSet& d, const TDynFilterArray& GroupList,
                          uint8_t ploidy, bool absence_00, Reporter& reporter);

}  // namespace velk
