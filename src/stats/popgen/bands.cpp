/*
 * Checks the design, splits the loci into chunks of at least 256 (about 256 chunks for large L),
 * and counts each chunk in parallel into its own Partial. For each locus, the per-population
 * present and scored counts decide the band, private, frequent and common tallies and add one uHe
 * term. The partials are then summed in chunk order, population sizes are counted from pop, and
 * the uHe sums become a mean and a standard error.
 */
#include "stats/popgen/bands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/popgen/diversity.h"
#include "util/threads.h"

namespace velk {

namespace {

// Counts of one chunk of loci, added up in chunk order so the result does not depend on the
// number of threads.
struct Partial {
  std::vector<BandPatternRow> rows;
  std::vector<long double> uhe, uhe2;
  std::vector<uint32_t> scored_loci;
};

}  // namespace

std::string BandPatternsDesignProblem(uint32_t pops) {
  if (pops < 2)
    return "Private and common bands need at least two populations, and the individuals "
           "analysed form only one.";
  return "";
}

BandPatterns ComputeBandPatterns(const MatrixView& m, const std::vector<uint32_t>& pop,
                                 uint32_t pops, unsigned threads) {
  BandPatterns r;
  r.error = BandPatternsDesignProblem(pops);
  if (!r.error.empty()) return r;
  if (m.L == 0) {
    r.error = "No loci: every locus has been removed, so there are no bands to compare.";
    return r;
  }
  const PopulationRuns runs = RunsOf(pop, pops);
  const uint32_t L = m.L;
  // Each chunk holds at least 256 loci, and chunks grow so that their number stays near 256: L =
  // 100000 gives chunk 391 and 256 chunks.
  const uint32_t chunk = std::max<uint32_t>(256, (L + 255) / 256);
  const uint32_t chunks = (L + chunk - 1) / chunk;
  std::vector<Partial> partials(chunks);
  ParallelFor(chunks, std::max(1u, threads ? threads : DefaultThreads()), [&](size_t c) {
    Partial& a = partials[c];
    a.rows.resize(pops);
    a.uhe.assign(pops, 0), a.uhe2.assign(pops, 0), a.scored_loci.assign(pops, 0);
    LocusBandCounts counts;
    const uint32_t l1 = std::min<uint32_t>(L, static_cast<uint32_t>((c + 1) * chunk));
    for (uint32_t l = static_cast<uint32_t>(c * chunk); l < l1; ++l) {
      CountLocus(m.cells + static_cast<size_t>(l) * m.n, runs, counts);
      uint32_t with_band = 0;
      // Counts the populations in which any individual shows the band; a count of 1 makes the band
      // private to the one population holding it.
      for (uint32_t j = 0; j < pops; ++j) with_band += counts.present[j] > 0;
      for (uint32_t j = 0; j < pops; ++j) {
        const uint32_t present = counts.present[j], scored = counts.scored[j];
        // A population with nobody scored at this locus adds nothing, not even to its scored-locus
        // count used for uHe.
        if (scored == 0) continue;
        BandPatternRow& row = a.rows[j];
        const long double f = static_cast<long double>(present) / scored;
        if (present > 0) {
          ++row.bands;
          if (with_band == 1) ++row.private_bands, row.private_loci.push_back(l + 1);
        }
        // f >= 0.05 in counts: 20 present >= scored.
        if (present > 0 && 20ull * present >= scored) {
          ++row.frequent;
          // Integer form of with_band / pops <= 25 %: with 8 populations, at most 2 may show the
          // band.
          if (4ull * with_band <= pops) ++row.common25;
          if (2ull * with_band <= pops) ++row.common50;
        }
        const long double q = std::sqrt(1 - f), n = scored;
        // Example: 9 present of 25 scored gives f = 0.36, q = 0.8, 2pq = 0.32 and uHe = 50/49 *
        // 0.32 ≈ 0.327.
        const long double uhe = 2 * n / (2 * n - 1) * 2 * q * (1 - q);
        a.uhe[j] += uhe, a.uhe2[j] += uhe * uhe, ++a.scored_loci[j];
      }
    }
  });
  r.pops.resize(pops);
  std::vector<long double> uhe(pops, 0), uhe2(pops, 0);
  std::vector<uint32_t> scored_loci(pops, 0);
  // Chunks cover ascending locus ranges, so appending in chunk order keeps private_loci ascending.
  for (const Partial& a : partials)
    for (uint32_t j = 0; j < pops; ++j) {
      BandPatternRow& row = r.pops[j];
      const BandPatternRow& x = a.rows[j];
      row.bands += x.bands, row.frequent += x.frequent, row.private_bands += x.private_bands;
      row.common25 += x.common25, row.common50 += x.common50;
      row.private_loci.insert(row.private_loci.end(), x.private_loci.begin(), x.private_loci.end());
      uhe[j] += a.uhe[j], uhe2[j] += a.uhe2[j], scored_loci[j] += a.scored_loci[j];
    }
  for (uint32_t i = 0; i < pop.size(); ++i) ++r.pops[pop[i]].n;
  constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
  for (uint32_t j = 0; j < pops; ++j) {
    const uint32_t n = scored_loci[j];
    r.pops[j].uhe = n ? uhe[j] / n : kNan;
    r.pops[j].uhe_se =
        n >= 2 ? std::sqrt(std::max(0.0L, (uhe2[j] - uhe[j] * uhe[j] / n) / (n - 1)) / n) : kNan;
  }
  return r;
}

}  // namespace velk
