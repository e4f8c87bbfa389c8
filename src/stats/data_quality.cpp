/*
 * Builds the DataQuality summary of a band matrix and writes it out as the report section.
 * ComputeDataQuality takes the per-locus and per-individual counts from CountUnits and derives the
 * missing totals, monomorphic loci and band-free units from them. It then calls the helpers for
 * the ranked missing lists, the sets of identical rows and the label clashes. WriteDataQuality
 * only reads the finished struct, turning unit numbers into labels or default names. Units are
 * numbered from 1 throughout.
 */
#include "stats/data_quality.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "core/filter.h"
#include "stats/statistics.h"
#include "util/format.h"

namespace velk {

namespace {

constexpr const char* kEol = "\r\n";

// `tied` counts the units beyond the first `shown` with as much missing data as the last shown.
std::vector<UnitMissing> MostMissing(const std::vector<uint32_t>& missing, size_t shown,
                                     uint32_t& tied) {
  // Units with no missing cell never enter the list. For example, missing = {0, 3, 3, 1} with
  // shown = 1 gives units 2, 3 and 4 sorted as 2, 3, 4; the list keeps unit 2, and tied counts
  // unit 3 as 1.
  std::vector<UnitMissing> units;
  for (size_t k = 0; k < missing.size(); ++k)
    if (missing[k] > 0) units.push_back({static_cast<uint32_t>(k + 1), missing[k]});
  // The sort is stable, so units with equal counts keep ascending unit order, which decides who is
  // shown when a tie is cut.
  std::stable_sort(units.begin(), units.end(), [](const UnitMissing& a, const UnitMissing& b) {
    return a.missing > b.missing;
  });
  tied = 0;
  if (units.size() > shown) {
    // With shown = 0 there is no last shown unit to tie with, so tied stays 0 and the list ends up
    // empty.
    if (shown > 0)
      for (size_t k = shown; k < units.size() && units[k].missing == units[shown - 1].missing; ++k)
        ++tied;
    units.resize(shown);
  }
  return units;
}

// Labels held more than once, in the order of their first use. Only the stored labels can
// clash: a list shorter than the count leaves the rest to default names, which are unique.
std::vector<LabelClash> Clashes(const LabelList& labels, uint32_t count) {
  // Maps each label to its group's index in `all`, so a repeat joins the group of its first use
  // and the groups stay in first-use order.
  std::map<std::string, size_t> first;
  std::vector<LabelClash> all;
  const uint32_t stored = std::min<uint32_t>(count, static_cast<uint32_t>(labels.size()));
  for (uint32_t k = 0; k < stored; ++k) {
    auto [it, added] = first.emplace(labels[k], all.size());
    if (added) all.push_back({labels[k], {}});
    all[it->second].units.push_back(k + 1);
  }
  std::vector<LabelClash> clashes;
  for (auto& c : all)
    if (c.units.size() > 1) clashes.push_back(std::move(c));
  return clashes;
}

// Individuals grouped by their whole row of codes.
std::vector<std::vector<uint32_t>> IdenticalIndividuals(const MatrixView& m) {
  // Each individual's row becomes one byte string, one char per locus, so rows compare with string
  // ordering and equal rows sort next to each other.
  std::vector<std::string> rows(m.n, std::string(m.L, '\0'));
  for (uint32_t l = 1; l <= m.L; ++l) {
    const uint8_t* locus = m.Locus(l);
    for (uint32_t i = 0; i < m.n; ++i) rows[i][l - 1] = static_cast<char>(locus[i]);
  }
  std::vector<uint32_t> order(m.n);
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps each run of equal rows in ascending individual order, which is what
  // makes every set ascending.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return rows[a] < rows[b]; });
  std::vector<std::vector<uint32_t>> sets;
  for (size_t k = 0; k < order.size();) {
    size_t end = k + 1;
    while (end < order.size() && rows[order[end]] == rows[order[k]]) ++end;
    if (end - k > 1) {
      std::vector<uint32_t> set;
      for (size_t j = k; j < end; ++j) set.push_back(order[j] + 1);
      sets.push_back(std::move(set));  // ascending: the sort is stable
    }
    k = end;
  }
  // Sets come out ordered by row content; sorting again by first member gives the order
  // DataQuality promises.
  std::sort(sets.begin(), sets.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
  return sets;
}

void Header(std::ostream& out, const std::string& title, size_t count) {
  out << title << ": " << count << kEol;
}

void Units(std::ostream& out, const std::vector<uint32_t>& units, const LabelList& labels,
           std::string (*name)(const LabelList&, unsigned)) {
  for (uint32_t u : units) out << name(labels, u) << kEol;
}

void MissingList(std::ostream& out, const std::string& title, const std::vector<UnitMissing>& list,
                 uint32_t tied, uint32_t other, const LabelList& labels,
                 std::string (*name)(const LabelList&, unsigned)) {
  out << title << kEol;
  if (list.empty()) out << "none" << kEol;
  for (const UnitMissing& u : list)
    out << name(labels, u.unit) << ' ' << RealToTextWD(100.0L * u.missing / other, 5, 2) << " %"
        << kEol;
  // A positive tied count needs shown > 0, so the list is non-empty here and back() is the last
  // shown unit.
  if (tied > 0)
    out << "and " << tied << " more at " << RealToTextWD(100.0L * list.back().missing / other, 0, 2)
        << " %" << kEol;
  out << kEol;
}

void ClashList(std::ostream& out, const std::string& kind, const std::vector<LabelClash>& list) {
  for (const LabelClash& c : list) {
    out << kind << ' ';
    for (size_t k = 0; k < c.units.size(); ++k) out << (k ? ", " : "") << c.units[k];
    out << ": " << c.label << kEol;
  }
}

}  // namespace

DataQuality ComputeDataQuality(const MatrixView& m, const LabelList& indiv_labels,
                               const LabelList& locus_labels, size_t shown) {
  DataQuality q;
  q.individuals = m.n;
  q.loci = m.L;
  const std::vector<UnitCounts> loci = CountUnits(m, Dimension::Loci);
  const std::vector<UnitCounts> individuals = CountUnits(m, Dimension::Individuals);
  std::vector<uint32_t> indiv_missing(m.n), locus_missing(m.L);
  for (uint32_t l = 1; l <= m.L; ++l) {
    // c9 is the unit's count of missing cells (code 9); c1 is its count of presences.
    const auto [c1, c0, c9, other] = loci[l - 1];
    locus_missing[l - 1] = c9;
    q.missing += c9;
    const bool presence = IsMonomorphicPresence(c1, c0, c9);
    if (presence || IsMonomorphicAbsence(c1, c0, c9)) q.monomorphic.push_back({l, presence});
    // Loci are visited in ascending order, so both lists come out sorted. Every all-missing locus
    // also has c1 = 0 and lands in loci_without_band.
    if (c1 == 0) q.loci_without_band.push_back(l);
    // The m.n > 0 test is needed because with no individuals c9 = 0 = n would mark every locus as
    // all missing.
    if (c9 == m.n && m.n > 0) q.loci_all_missing.push_back(l);
  }
  for (uint32_t i = 0; i < m.n; ++i) {
    indiv_missing[i] = individuals[i].c9;
    if (individuals[i].c1 == 0) q.individuals_without_band.push_back(i + 1);
  }
  q.most_missing_individuals = MostMissing(indiv_missing, shown, q.more_individuals_tied);
  q.most_missing_loci = MostMissing(locus_missing, shown, q.more_loci_tied);
  q.identical_individuals = IdenticalIndividuals(m);
  q.duplicate_individual_labels = Clashes(indiv_labels, m.n);
  q.duplicate_locus_labels = Clashes(locus_labels, m.L);
  return q;
}

std::string MissingPercentText(uint64_t missing, uint64_t cells) {
  // With no cells, the result is 0 rather than a division by zero.
  return RealToTextWD(cells ? 100.0L * missing / cells : 0.0L, 0, 2);
}

std::string QualityMissingPercent(const DataQuality& q) {
  // Widened to 64 bits before the multiplication, so individuals * loci cannot overflow 32 bits.
  return MissingPercentText(q.missing, static_cast<uint64_t>(q.individuals) * q.loci);
}

void WriteDataQuality(std::ostream& out, const DataQuality& q, const LabelList& indiv_labels,
                      const LabelList& locus_labels) {
  out << "Data Quality Report" << kEol << kEol;
  out << "Individuals:  " << q.individuals << kEol;
  out << "Loci:         " << q.loci << kEol;
  out << "Missing data: " << QualityMissingPercent(q) << '%' << kEol << kEol;

  MissingList(out, "Individuals with the most missing data:", q.most_missing_individuals,
              q.more_individuals_tied, q.loci, indiv_labels, IndivLabelOrDefault);
  MissingList(out, "Loci with the most missing data:", q.most_missing_loci, q.more_loci_tied,
              q.individuals, locus_labels, LocusLabelOrDefault);

  Header(out, "Monomorphic loci", q.monomorphic.size());
  for (const MonomorphicLocus& m : q.monomorphic)
    out << LocusLabelOrDefault(locus_labels, m.locus)
        << (m.presences ? " (band presences)" : " (band absences)") << kEol;
  out << kEol;

  Header(out, "Individuals without any band", q.individuals_without_band.size());
  Units(out, q.individuals_without_band, indiv_labels, IndivLabelOrDefault);
  out << kEol;

  Header(out, "Sets of identical individuals", q.identical_individuals.size());
  for (const auto& set : q.identical_individuals) {
    for (size_t k = 0; k < set.size(); ++k)
      out << (k ? ", " : "") << IndivLabelOrDefault(indiv_labels, set[k]);
    out << kEol;
  }
  out << kEol;

  // Labels are kept to 20 characters, so names that differ only after that clash here.
  Header(out, "Duplicate labels (labels keep their first 20 characters)",
         q.duplicate_individual_labels.size() + q.duplicate_locus_labels.size());
  ClashList(out, "Individuals", q.duplicate_individual_labels);
  ClashList(out, "Loci", q.duplicate_locus_labels);
  out << kEol;

  Header(out, "Loci without a band in any individual", q.loci_without_band.size());
  for (uint32_t l : q.loci_without_band) {
    // binary_search relies on loci_all_missing being ascending, as ComputeDataQuality builds it.
    const bool all_missing =
        std::binary_search(q.loci_all_missing.begin(), q.loci_all_missing.end(), l);
    out << LocusLabelOrDefault(locus_labels, l)
        << (all_missing ? " (missing in every individual)" : "") << kEol;
  }
  out << kEol;
}

}  // namespace velk
