// Exports of the band matrix with loci as rows and individuals as columns, for NTSYSpc and
// SynTax (with its two label files), and the plain list of individual names.
#pragma once

#include <ostream>

#include "core/dataset.h"
#include "export/export_common.h"
#include "util/reporter.h"

namespace velk {

ExportEnd ExportNTSYSpc(std::ostream& out, const DataSet& d, Reporter& reporter);

// The SynTax main file; its label files follow with the two writers below.
ExportEnd ExportSynTax(std::ostream& out, const DataSet& d, Reporter& reporter);
// The file named with the suffix "_indivlabels": the count, then one name a line.
ExportEnd ExportSynTaxIndivLabels(std::ostream& out, const DataSet& d, Reporter& reporter);
// The file named with the suffix "_rowlabels": the count, then one locus name a line.
ExportEnd ExportSynTaxLocusLabels(std::ostream& out, const DataSet& d, Reporter& reporter);

ExportEnd ExportOTUList(std::ostream& out, const DataSet& d, Reporter& reporter);

}  // namespace velk
