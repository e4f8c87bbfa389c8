// Descriptions of the data matrix: its size and share of missing cells, band-presence
// frequencies per locus and per individual, and missing data per individual and per locus, with
// the text sections they add to the analysis output file (every line ends with CR LF).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/matrix_view.h"
#include "util/labels.h"

namespace velk {

struct MatrixStatistics {
  uint32_t individuals = 0;
  uint32_t loci = 0;
  uint64_t entries = 0;  // individuals x loci; 65535^2 does not fit 32 bits signed
  uint64_t missing = 0;  // cells with code 9
  uint64_t present = 0;  // cells with code 1
};

// One pass over the cells.
MatrixStatistics ComputeMatrixStatistics(const MatrixView& m);

// True when the matrix has no individual or no locus: every share and frequency would be 0/0.
inline bool IsEmptyMatrix(const MatrixView& m) { return m.n == 0 || m.L == 0; }
// The message shown instead of a section for such a matrix.
std::string EmptyMatrixMessage(const MatrixView& m);
// The message shown instead of locus frequencies relative to all presences when there is none.
std::string NoPresenceMessage();

// 100 * missing / entries with 2 decimals in at least 5 characters (" 0.00", "100.00").
// Needs entries > 0.
std::string MissingPercentText(const MatrixStatistics& s);
// The text of the "Statistics" question box, lines joined by CR LF.
std::string MatrixStatisticsQuestion(const MatrixStatistics& s);
// The "Data Matrix Statistics" section. Needs entries > 0.
void WriteMatrixStatistics(std::ostream& out, const MatrixStatistics& s);

// The question that chooses the locus frequency mode: Yes per individual count (mode 1), No
// relative to all presences (mode 0).
std::string FrequencyModeQuestion();

// The label of individual i (from 1), or "OTU" + i when the list does not hold it.
std::string IndivLabelOrDefault(const LabelList& labels, unsigned i);
// The label of locus l (from 1), or "Locus" + l when the list does not hold it.
std::string LocusLabelOrDefault(const LabelList& labels, unsigned l);

// "Frequencies (band presences) in loci:" and one line per locus: label, a space, the frequency
// with 9 decimals in at least 10 characters.
void WriteLocusFrequencies(std::ostream& out, const std::vector<long double>& freq,
                           const LabelList& locus_labels);
// The same per individual under "Frequencies (band presences) in individuals:".
void WriteIndividualFrequencies(std::ostream& out, const std::vector<long double>& freq,
                                const LabelList& indiv_labels);

struct MissingCounts {
  std::vector<uint32_t> per_indiv;  // loci at which individual i + 1 has code 9
  std::vector<uint32_t> per_locus;  // individuals with code 9 at locus l + 1
};
// Both count lists in one pass over the cells.
MissingCounts CountMissing(const MatrixView& m);

// "Missing data in individuals" and "Missing data in loci", each a percentage per line.
// Needs a matrix that is not empty.
void WriteMissingDataStatistics(std::ostream& out, const MatrixView& m,
                                const LabelList& indiv_labels, const LabelList& locus_labels);

}  // namespace velk
