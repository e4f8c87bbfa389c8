// The data-quality report: the problems of a band matrix worth seeing before an analysis (where
// the missing data sits, loci and individuals that carry no information, individuals that cannot
// be told apart, labels that clash) and the section it adds to the analysis output file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/matrix_view.h"
#include "util/labels.h"

namespace velk {

struct UnitMissing {
  uint32_t unit = 0;     // individual or locus, from 1
  uint32_t missing = 0;  // its cells with code 9
};

struct MonomorphicLocus {
  uint32_t locus = 0;      // from 1
  bool presences = false;  // monomorphic for presence; else for absence
};

// Units sharing one label, in order; the label as stored (at most 20 characters).
struct LabelClash {
  std::string label;
  std::vector<uint32_t> units;  // from 1
};

struct DataQuality {
  uint32_t individuals = 0;
  uint32_t loci = 0;
  uint64_t missing = 0;  // cells with code 9
  // Units with missing data, the most first (equal counts in their order), at most `shown`.
  std::vector<UnitMissing> most_missing_individuals;
  std::vector<UnitMissing> most_missing_loci;
  // Units left out of a list above that have as much missing data as its last one: the list cut
  // a tie, and the report says so.
  uint32_t more_individuals_tied = 0;
  uint32_t more_loci_tied = 0;
  std::vector<MonomorphicLocus> monomorphic;
  std::vector<uint32_t> individuals_without_band;  // no presence at any locus
  // Sets of two or more individuals with the same code at every locus, by their first member.
  std::vector<std::vector<uint32_t>> identical_individuals;
  std::vector<LabelClash> duplicate_individual_labels;
  std::vector<LabelClash> duplicate_locus_labels;
  std::vector<uint32_t> loci_without_band;  // no individual has the band there
  std::vector<uint32_t> loci_all_missing;   // missing in every individual (among the above)
};

// One pass over the cells for the counts of each dimension, one sort of the individuals for the
// identical sets.
// Labels missing from a list count as the default names, which never clash.
DataQuality ComputeDataQuality(const MatrixView& m, const LabelList& indiv_labels,
                               const LabelList& locus_labels, size_t shown = 10);

// 100 * missing / cells with 2 decimals, without padding ("12.50"); "0.00" for no cells.
std::string MissingPercentText(uint64_t missing, uint64_t cells);
// The same for the report's data set.
std::string QualityMissingPercent(const DataQuality& q);

// The "Data Quality Report" section, every line ending with CR LF.
void WriteDataQuality(std::ostream& out, const DataQuality& q, const LabelList& indiv_labels,
                      const LabelList& locus_labels);

}  // namespace velk
