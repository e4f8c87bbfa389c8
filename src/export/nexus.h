// The Nexus exports: the data set as TAXA and CHARACTERS (or DATA) blocks with an optional
// DISTANCES block of the current similarity matrix, and the Hickory file with an ALLELES block
// that arranges the individuals by the populations of the first group level.
#pragma once

#include <ostream>

#include "core/dataset.h"
#include "core/groups.h"
#include "export/export_common.h"
#include "stats/simmatrix.h"
#include "util/reporter.h"

namespace velk {

struct NexusSymbols {
  char presence = '1';
  char absence = '0';
  char ambiguity = '?';
};

// Writes the Nexus file, asking its questions (block kind, data type, distances and their
// transformation) through the reporter as it goes. `similarity` is the current similarity
// matrix of these individuals, or nullptr: its entries s are written as 1 - s or sqrt(1 - s).
ExportEnd ExportNexus(std::ostream& out, const DataSet& d, const NexusSymbols& symbols,
                      const SimilarityMatrix* similarity, Reporter& reporter);

// Writes the Hickory file. Every population member must be an individual of the data set: a
// member that is not (after a group was selected, say) stops the export before anything is
// written, since the cells of another individual must never stand in for it.
ExportEnd ExportHickory(std::ostream& out, const DataSet& d, const TDynFilterArray& GroupList,
                        char ambiguity, Reporter& reporter);

}  // namespace velk
