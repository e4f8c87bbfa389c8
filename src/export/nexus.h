// The Nexus exports: the data set as TAXA and CHARACTERS (or DATA) blocks with an optional
// DISTANCES block of the current similarity matrix, and the Hickory file with an ALLELES block
// that arranges the individuals by the populations of the first group level.
#pragma once

#include <ostream>
#include <string>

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

// A name as a Nexus file writes it: bare when the format reads it back as it is, else in single
// quotes with each quote doubled.
std::string NexusName(const std::string& name);

// Writes the Nexus file, asking its questions (block kind, data type, distances and their
// transformation) through the reporter as it goes. `similarity` is the current similarity
// matrix of these individuals, or nullptr: its entries s are written as 1 - s or sqrt(1 - s).
ExportEnd ExportNexus(std::ostream& out, const DataSet& d, const NexusSymbols& symbols,
                      const SimilarityMatrix* similarity, Reporter& reporter);

// Both writers refuse (nothing after "#NEXUS" is written) names equal apart from letter case.

// Writes the Hickory file. Every population member must be an individual of the data set: a
// member that is not (after a group was selected, say) stops the export before anything is
// written, since the cells of another individual must never stand in for it.
ExportEnd ExportHickory(std::ostream& out, const DataSet& d, const TDynFilterArray& GroupList,
                        char ambiguity, Reporter& reporter);

}  // namespace velk
