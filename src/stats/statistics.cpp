/*
 * Builds the descriptions of the data matrix and writes them as text sections.
 * ComputeMatrixStatistics counts missing and present cells in one flat pass, and
 * MissingPercentText turns those counts into the percent shown by both the question box and the
 * written section. CountMissing tallies code 9 per individual and per locus, and
 * WriteMissingDataStatistics divides each tally by the other dimension. Label helpers fall back to
 * numbered names when a label list is too short.
 */
#include "stats/statistics.h"

#include "util/format.h"

namespace velk {

namespace {

// CR LF, appended after each line of the written sections and of the question text.
constexpr const char* kEol = "\r\n";

// x * 100 with 2 decimals in at least 5 characters and " %": the shared percent form of the
// output files (this layer sits below the app's FormatPercent and must write the same text).
std::string PercentText(long double x) { return RealToTextWD(x * 100, 5, 2) + " %"; }

}  // namespace

MatrixStatistics ComputeMatrixStatistics(const MatrixView& m) {
  MatrixStatistics s;
  s.individuals = m.n;
  s.loci = m.L;
  // The cast makes the product 64-bit, so 65535 x 65535 = 4294836225 does not wrap.
  s.entries = static_cast<uint64_t>(m.n) * m.L;
  const uint8_t* cell = m.cells;
  // Indexes the cells as one block of n x L bytes; codes other than 9 and 1 are counted in neither
  // total.
  for (uint64_t k = 0; k < s.entries; ++k) {
    s.missing += cell[k] == kMissing;
    s.present += cell[k] == kPresent;
  }
  return s;
}

std::string EmptyMatrixMessage(const MatrixView& m) {
  return "The data matrix has " + IntToText(m.n) + " individuals and " + IntToText(m.L) +
         " loci: there is nothing to compute.";
}

std::string NoPresenceMessage() {
  return "The data matrix holds no band presence: frequencies relative to the presences of the "
         "whole matrix are undefined.";
}

std::string MissingPercentText(const MatrixStatistics& s) {
  // Dividing by entries gives 0/0 for an empty matrix, so callers test IsEmptyMatrix first. For
  // example, 3 missing of 40 entries gives 7.5, written " 7.50".
  const long double p = 100.0L * static_cast<long double>(s.missing) / s.entries;
  return RealToTextWD(p, 5, 2);
}

std::string MatrixStatisticsQuestion(const MatrixStatistics& s) {
  // The "%" follows the number directly here, unlike PercentText, which writes " %".
  return "Individuals: " + std::to_string(s.individuals) + kEol +
         "Loci: " + std::to_string(s.loci) + kEol +
         "Data matrix dimensions: " + std::to_string(s.entries) + " entries" + kEol +
         "Missing data: " + MissingPercentText(s) + "%" + kEol + kEol + "Write to analysis file?";
}

void WriteMatrixStatistics(std::ostream& out, const MatrixStatistics& s) {
  out << "Data Matrix Statistics" << kEol << kEol;
  out << "Individuals:  " << s.individuals << kEol;
  out << "Loci:         " << s.loci << kEol;
  out << "Matrix size:  " << s.entries << kEol;
  out << "Missing data: " << MissingPercentText(s) << "%" << kEol;
  out << kEol;
}

std::string FrequencyModeQuestion() {
  return std::string("Should frequencies be calulated per locus?") + kEol +
         "Frq(locus) = presences(locus)/#individuals" + kEol + kEol +
         "The alternative (Clicking No) is default for Shannon's index and its variance and is: " +
         kEol + "Frq(locus) = presences(locus)/presences(datamatrix)";
}

std::string IndivLabelOrDefault(const LabelList& labels, unsigned i) {
  // Numbers count from 1, so the label is at index i - 1; with 3 labels, i = 4 gives "OTU4".
  return i <= labels.size() ? labels[i - 1] : "OTU" + std::to_string(i);
}

std::string LocusLabelOrDefault(const LabelList& labels, unsigned l) {
  return l <= labels.size() ? labels[l - 1] : "Locus" + std::to_string(l);
}

void WriteLocusFrequencies(std::ostream& out, const std::vector<long double>& freq,
                           const LabelList& locus_labels) {
  out << "Frequencies (band presences) in loci:" << kEol << kEol;
  for (unsigned l = 1; l <= freq.size(); ++l)
    out << LocusLabelOrDefault(locus_labels, l) << ' ' << RealToText(freq[l - 1]) << kEol;
  out << kEol;
}

void WriteIndividualFrequencies(std::ostream& out, const std::vector<long double>& freq,
                                const LabelList& indiv_labels) {
  out << "Frequencies (band presences) in individuals:" << kEol << kEol;
  for (unsigned i = 1; i <= freq.size(); ++i)
    out << IndivLabelOrDefault(indiv_labels, i) << ' ' << RealToText(freq[i - 1]) << kEol;
  out << kEol;
}

MissingCounts CountMissing(const MatrixView& m) {
  MissingCounts c;
  // Zeroing both lists first lets the loop below only add to them.
  c.per_indiv.assign(m.n, 0);
  c.per_locus.assign(m.L, 0);
  for (unsigned l = 1; l <= m.L; ++l) {
    // Walks locus by locus, reading the n cells of each, so one pass fills both tallies.
    const uint8_t* cells = m.Locus(l);
    uint32_t in_locus = 0;
    for (uint32_t i = 0; i < m.n; ++i) {
      const bool missing = cells[i] == kMissing;
      c.per_indiv[i] += missing;
      in_locus += missing;
    }
    c.per_locus[l - 1] = in_locus;
  }
  return c;
}

void WriteMissingDataStatistics(std::ostream& out, const MatrixView& m,
                                const LabelList& indiv_labels, const LabelList& locus_labels) {
  const MissingCounts c = CountMissing(m);
  out << "Missing data in individuals" << kEol << kEol;
  for (unsigned i = 1; i <= m.n; ++i) {
    // An individual's share is taken over the L loci. For example, 2 missing of 8 gives 0.25,
    // written "25.00 %".
    const long double share = static_cast<long double>(c.per_indiv[i - 1]) / m.L;
    out << IndivLabelOrDefault(indiv_labels, i) << ' ' << PercentText(share) << kEol;
  }
  out << kEol << "Missing data in loci" << kEol << kEol;
  for (unsigned l = 1; l <= m.L; ++l) {
    // A locus's share is taken over the n individuals, so n must not be 0.
    const long double share = static_cast<long double>(c.per_locus[l - 1]) / m.n;
    out << LocusLabelOrDefault(locus_labels, l) << ' ' << PercentText(share) << kEol;
  }
  out << kEol;
}

}  // namespace velk
