/*
 * Builds the pairwise distance triangle from band data, turns sums of squared deviations into a
 * one- or two-level AMOVA table, and tests each Phi by permutation. RunAmova sums the observed
 * within-group distances once and keeps what no permutation changes in a Fixed record. It then
 * hands permutation units to threads, each calling PermutedPhi with its own Scratch buffers.
 * PermutedPhi takes its relabelling from PermuteAmovaDesign, recomputes only the sums its scheme
 * can change and passes them with the fixed ones to TableFromSizes. A permutation's random stream
 * depends only on the seed, the test and the permutation index, so results do not depend on thread
 * count or scheduling.
 */
#include "stats/amova.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>

#include "stats/pair_counts.h"
#include "stats/resample.h"
#include "util/threads.h"

namespace velk {

namespace {

// Stands for a Phi or percent whose denominator is zero, and for the p-value of an undefined Phi.
constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
// A permuted Phi this close to the observed one counts as equal: the same partition summed in
// another order may differ in the last bits, and must not make a p-value smaller.
constexpr long double kTieTolerance = 1e-11L;

// Scrambles a 64-bit value with two xor-shift-multiply rounds and a final xor-shift;
// PermuteAmovaDesign applies it twice to turn (seed, test, permutation) into one generator seed.
uint64_t Mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Group sizes of a design as the table needs them.
struct Sizes {
  std::vector<uint32_t> pop;     // individuals per population
  std::vector<uint32_t> region;  // individuals per region (two levels)
  uint32_t total = 0;
};

// Adds each population's size to its region's slot. With regions 0 the region vector stays empty;
// otherwise every population's region code must be below regions.
Sizes SizesOf(const std::vector<uint32_t>& pop_size, const std::vector<uint32_t>& region,
              uint32_t regions) {
  Sizes s;
  s.pop = pop_size;
  for (uint32_t n : pop_size) s.total += n;
  if (regions > 0) {
    s.region.assign(regions, 0);
    for (size_t p = 0; p < pop_size.size(); ++p) s.region[region[p]] += pop_size[p];
  }
  return s;
}

// Counts the individuals of each population from the per-individual labels; every label must be
// below design.pops.
std::vector<uint32_t> PopSizes(const AmovaDesign& design) {
  std::vector<uint32_t> sizes(design.pops, 0);
  for (uint32_t p : design.pop) ++sizes[p];
  return sizes;
}

// Among-group SSDs are differences of the nested within SSDs and each mean square is SSD over df.
// The sigma components come from the mean squares with the size coefficients n0 (one level) or n1,
// n2, n3 (two levels).
AmovaTable TableFromSizes(const Sizes& s, const std::vector<uint32_t>& region, uint32_t regions,
                          long double ssd_total, long double ssd_wr, long double ssd_wp) {
  AmovaTable t;
  const long double N = s.total;
  const long double P = static_cast<long double>(s.pop.size());
  long double sum_np2 = 0;
  for (uint32_t n : s.pop) sum_np2 += static_cast<long double>(n) * n;
  if (regions == 0) {
    t.df = {P - 1, N - P, N - 1};
    t.ssd = {ssd_total - ssd_wp, ssd_wp, ssd_total};
    for (size_t k = 0; k < 3; ++k) t.msd.push_back(t.ssd[k] / t.df[k]);
    // Example: populations of 2 and 3 give N = 5, sum n_p^2 = 13 and n0 = (5 - 13 / 5) / 1 = 2.4.
    const long double n0 = (N - sum_np2 / N) / (P - 1);
    const long double sw = t.msd[1];
    const long double sa = (t.msd[0] - sw) / n0;
    t.sigma = {sa, sw, sa + sw};
    // Phi_PT is the among-population share of the total variance; a zero total leaves it Nan.
    t.phi = {t.sigma[2] != 0 ? sa / t.sigma[2] : kNan};
  } else {
    const long double G = regions;
    long double within_regions = 0;  // sum over populations of n_p^2 / N_(region of p)
    for (size_t p = 0; p < s.pop.size(); ++p)
      within_regions += static_cast<long double>(s.pop[p]) * s.pop[p] / s.region[region[p]];
    long double sum_ng2 = 0;
    for (uint32_t n : s.region) sum_ng2 += static_cast<long double>(n) * n;
    t.df = {G - 1, P - G, N - P, N - 1};
    t.ssd = {ssd_total - ssd_wr, ssd_wr - ssd_wp, ssd_wp, ssd_total};
    for (size_t k = 0; k < 4; ++k) t.msd.push_back(t.ssd[k] / t.df[k]);
    // n1 weights each population by its share of its own region; n2 and n3 compare region sizes
    // with the total. With one population per region P equals G, which the design's checks
    // exclude.
    const long double n1 = (N - within_regions) / (P - G);
    const long double n2 = (within_regions - sum_np2 / N) / (G - 1);
    const long double n3 = (N - sum_ng2 / N) / (G - 1);
    const long double sc = t.msd[2];
    const long double sb = (t.msd[1] - sc) / n1;
    const long double sa = (t.msd[0] - sc - n2 * sb) / n3;
    const long double total = sa + sb + sc;
    t.sigma = {sa, sb, sc, total};
    // Order matches AmovaSchemes: regions among total, populations among regions, populations
    // among total.
    t.phi = {total != 0 ? sa / total : kNan, sb + sc != 0 ? sb / (sb + sc) : kNan,
             total != 0 ? (sa + sb) / total : kNan};
  }
  // Each percent is its component's share of the last sigma, the total, so the last percent is 100
  // unless the total is 0.
  const long double total = t.sigma.back();
  for (long double x : t.sigma) t.percent.push_back(total != 0 ? 100 * x / total : kNan);
  return t;
}

// Working buffers of one thread, reused from permutation to permutation.
struct Scratch {
  // pop and region hold the permuted design, label the region of each individual, and count, start
  // and order are the counting-sort buffers of WithinSums.
  std::vector<uint32_t> pop, region, label, count, start, order;
  // Per-group distance sums, for populations and for regions.
  std::vector<long double> within, region_sum;
};

// sums[g] = the distances summed over the pairs i < j with label[i] = label[j] = g. Members of a
// group are visited in ascending order, so each row of the triangle is read forwards and a
// partition gives the same sums however its labels were drawn.
void WithinSums(const AmovaDistances& d, const uint32_t* label, uint32_t groups, Scratch& s,
                long double* sums) {
  const uint32_t n = d.n;
  // count[g + 1] first counts label g; the prefix sums below then make count[g] the first slot of
  // group g in order, and count[groups] equal to n.
  s.count.assign(groups + 1, 0);
  for (uint32_t i = 0; i < n; ++i) ++s.count[label[i] + 1];
  for (uint32_t g = 0; g < groups; ++g) s.count[g + 1] += s.count[g];
  s.start.assign(s.count.begin(), s.count.end());
  s.order.resize(n);
  // start is a copy used as write cursors, so count keeps the group bounds. Example: labels {0, 1,
  // 0, 0} give count {0, 3, 4} and order {0, 2, 3, 1}.
  for (uint32_t i = 0; i < n; ++i) s.order[s.start[label[i]]++] = i;
  const double* tri = d.tri.data();
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t* m = s.order.data() + s.count[g];
    const uint32_t k = s.count[g + 1] - s.count[g];
    long double sum = 0;
    for (uint32_t a = 1; a < k; ++a) {
      // m is ascending, so every m[b] with b < a is smaller than m[a], and row[m[b]] lies in row
      // m[a] of the lower triangle.
      const double* row = tri + AmovaDistances::Index(m[a], 0);
      // Four partial sums in double, combined in a fixed order and widened to long double once per
      // row.
      double r0 = 0, r1 = 0, r2 = 0, r3 = 0;
      uint32_t b = 0;
      for (; b + 4 <= a; b += 4) {
        r0 += row[m[b]];
        r1 += row[m[b + 1]];
        r2 += row[m[b + 2]];
        r3 += row[m[b + 3]];
      }
      for (; b < a; ++b) r0 += row[m[b]];
      sum += static_cast<long double>((r0 + r1) + (r2 + r3));
    }
    sums[g] = sum;
  }
}

// Everything a permutation needs that does not change with it.
struct Fixed {
  const AmovaDistances& d;
  const AmovaDesign& design;
  std::vector<uint32_t> pop_size;
  long double ssd_total = 0;
  long double ssd_wr = 0;               // observed, fixed under IndividualsWithinRegions
  std::vector<long double> pop_within;  // observed, fixed under PopsAmongRegions
  std::vector<long double> between;     // pops x pops, [p * pops + q] for q < p
  std::vector<AmovaScheme> schemes;
};

// A grouping's SSD is each group's summed pair distances divided by its size; every size must be
// non-zero, which the design guarantees.
long double SsdWithin(const long double* sums, const std::vector<uint32_t>& sizes) {
  long double ssd = 0;
  for (size_t g = 0; g < sizes.size(); ++g) ssd += sums[g] / sizes[g];
  return ssd;
}

// The Phi of test t under permutation k.
long double PermutedPhi(const Fixed& f, uint64_t seed, uint32_t t, uint32_t k, Scratch& s) {
  const AmovaDesign& design = f.design;
  const AmovaScheme scheme = f.schemes[t];
  // The same seed, test and k always give the same relabelling, whichever thread calls.
  PermuteAmovaDesign(design, scheme, seed, t, k, s.pop, s.region);
  // For one level design.region is empty, and only two-level tables read region.
  const std::vector<uint32_t>& region = design.TwoLevels() ? s.region : design.region;
  // Population sizes never change under any scheme; region sizes change only under
  // PopsAmongRegions.
  const Sizes sizes = SizesOf(f.pop_size, region, design.regions);
  s.within.resize(design.pops);
  long double ssd_wp = 0, ssd_wr = 0;
  if (scheme == AmovaScheme::PopsAmongRegions) {
    // Whole populations move, so their inner sums and ssd_wp stay as observed. A region's sum is
    // its populations' inner sums plus the between sums of every pair of populations now sharing
    // it.
    ssd_wp = SsdWithin(f.pop_within.data(), f.pop_size);
    s.region_sum.assign(design.regions, 0);
    for (uint32_t p = 0; p < design.pops; ++p) {
      long double& r = s.region_sum[region[p]];
      r += f.pop_within[p];
      for (uint32_t q = 0; q < p; ++q)
        if (region[q] == region[p]) r += f.between[static_cast<size_t>(p) * design.pops + q];
    }
    ssd_wr = SsdWithin(s.region_sum.data(), sizes.region);
  } else {
    // Individuals change population, so the within-population sums are recounted from the
    // triangle.
    WithinSums(f.d, s.pop.data(), design.pops, s, s.within.data());
    ssd_wp = SsdWithin(s.within.data(), f.pop_size);
    if (scheme == AmovaScheme::IndividualsWithinRegions) {
      // Individuals only swap populations inside their region, so each region keeps its members
      // and ssd_wr stays as observed.
      ssd_wr = f.ssd_wr;
    } else if (design.TwoLevels()) {
      s.label.resize(design.pop.size());
      // IndividualsAmongAll with two levels: an individual's region follows its new population, so
      // region sums are recounted.
      for (size_t i = 0; i < s.label.size(); ++i) s.label[i] = region[s.pop[i]];
      s.region_sum.resize(design.regions);
      WithinSums(f.d, s.label.data(), design.regions, s, s.region_sum.data());
      ssd_wr = SsdWithin(s.region_sum.data(), sizes.region);
    }
  }
  const AmovaTable table =
      TableFromSizes(sizes, region, design.regions, f.ssd_total, ssd_wr, ssd_wp);
  // Test t's Phi sits at row t because AmovaSchemes lists schemes in the order of AmovaTable::phi.
  return table.phi[t];
}

}  // namespace

// Counts, for each pair, the loci where both agree and where they differ, then stores the
// differences (scaled for Pairwise) in the lower triangle. CompleteLoci first keeps only loci
// without any missing cell.
AmovaDistanceResult AmovaDistanceMatrix(const MatrixView& m, AmovaMissing rule) {
  AmovaDistanceResult r;
  std::vector<uint32_t> loci;
  if (rule == AmovaMissing::CompleteLoci) {
    for (uint32_t l = 1; l <= m.L; ++l) {
      const uint8_t* cells = m.Locus(l);
      if (std::find(cells, cells + m.n, kMissing) == cells + m.n) loci.push_back(l - 1);
    }
    r.loci_used = static_cast<uint32_t>(loci.size());
    // With one individual no pair needs a locus, so an empty locus list is not an error and the
    // triangle stays empty.
    if (loci.empty() && m.n > 1) {
      r.problem.kind = AmovaDistanceProblem::Kind::NoCompleteLocus;
      return r;
    }
  } else {
    r.loci_used = m.L;
  }
  const PackedBands packed = rule == AmovaMissing::CompleteLoci
                                 ? PackedBands(m.cells, static_cast<uint16_t>(m.n), loci.data(),
                                               static_cast<uint32_t>(loci.size()))
                                 : PackedBands(m.cells, static_cast<uint16_t>(m.n), m.L);
  AmovaDistances d;
  d.n = m.n;
  // Index(n, 0) = n (n - 1) / 2 entries: 3 individuals give 3 pairs.
  d.tri.resize(m.n > 1 ? AmovaDistances::Index(m.n, 0) : 0);
  const double L = m.L;
  bool undefined = false;
  uint32_t bad_a = 0, bad_b = 0;
  // x = loci where both agree, y = loci where they differ: both scored x + y.
  ForEachPairCount(packed, PairQuantities::MatchDiff, BestKernelIsa(),
                   [&](uint32_t i, uint32_t j, uint32_t x, uint32_t y) {
                     // Diagonal counts are not stored.
                     if (i == j) return;
                     double v = y;
                     if (rule == AmovaMissing::Pairwise) {
                       if (x + y == 0) {
                         // Keep the first pair in (larger, smaller) order, whatever the tiling.
                         if (!undefined || i < bad_b || (i == bad_b && j < bad_a)) {
                           bad_a = j;
                           bad_b = i;
                         }
                         undefined = true;
                         return;
                       }
                       // Example: L = 20, 8 loci scored by both, 2 of them differing: v = 2 * 20 /
                       // 8 = 5.
                       v = static_cast<double>(y) * L / static_cast<double>(x + y);
                     }
                     d.tri[AmovaDistances::Index(i, j)] = v;
                   });
  // Only the first pair without a shared locus is reported, and no matrix is returned.
  if (undefined) {
    r.problem = {AmovaDistanceProblem::Kind::NoSharedLocus, bad_a, bad_b};
    return r;
  }
  r.distances = std::move(d);
  return r;
}

// Listed in the order of AmovaTable::phi, so test t of RunAmova uses scheme t.
std::vector<AmovaScheme> AmovaSchemes(const AmovaDesign& design) {
  if (!design.TwoLevels()) return {AmovaScheme::IndividualsAmongAll};
  return {AmovaScheme::PopsAmongRegions, AmovaScheme::IndividualsWithinRegions,
          AmovaScheme::IndividualsAmongAll};
}

AmovaTable AmovaTableFromSsd(const AmovaDesign& design, long double ssd_total, long double ssd_wr,
                             long double ssd_wp) {
  // Uses the observed sizes, not the permuted region sizes PermutedPhi builds.
  const Sizes sizes = SizesOf(PopSizes(design), design.region, design.regions);
  return TableFromSizes(sizes, design.region, design.regions, ssd_total, ssd_wr, ssd_wp);
}

void PermuteAmovaDesign(const AmovaDesign& design, AmovaScheme scheme, uint64_t seed, uint32_t test,
                        uint32_t k, std::vector<uint32_t>& pop, std::vector<uint32_t>& region) {
  // The generator depends only on (seed, test, k), so permutations can run in any order on any
  // thread.
  ReplicateRandom rng(Mix64(seed ^ Mix64((static_cast<uint64_t>(test) << 32) | k)));
  pop.assign(design.pop.begin(), design.pop.end());
  region.assign(design.region.begin(), design.region.end());
  // Fisher-Yates over the positions listed in `at` (a shuffle of the values found there).
  auto shuffle = [&rng](std::vector<uint32_t>& v, const std::vector<uint32_t>* at) {
    // With at, only the listed positions take part and their values are exchanged among
    // themselves.
    const uint32_t n = static_cast<uint32_t>(at ? at->size() : v.size());
    for (uint32_t i = n; i > 1; --i) {
      const uint32_t j = rng.Below(i);
      if (at)
        std::swap(v[(*at)[i - 1]], v[(*at)[j]]);
      else
        std::swap(v[i - 1], v[j]);
    }
  };
  switch (scheme) {
    case AmovaScheme::IndividualsAmongAll:
      // Reorders the population labels, so every population keeps its size.
      shuffle(pop, nullptr);
      break;
    case AmovaScheme::PopsAmongRegions:
      // Hands regions to whole populations; each region keeps its number of populations.
      shuffle(region, nullptr);
      break;
    case AmovaScheme::IndividualsWithinRegions: {
      std::vector<std::vector<uint32_t>> members(design.regions);
      // Groups individual positions by observed region; shuffling inside each group keeps every
      // individual in its region.
      for (uint32_t i = 0; i < pop.size(); ++i) members[design.region[pop[i]]].push_back(i);
      for (auto& at : members) shuffle(pop, &at);
      break;
    }
  }
}

AmovaResult RunAmova(const AmovaDistances& d, const AmovaDesign& design,
                     const AmovaOptions& options, const AmovaProgressFn& progress,
                     std::vector<std::vector<long double>>* stats) {
  // Aggregate order: distances, design, population sizes, ssd_total, ssd_wr, pop_within, between,
  // schemes.
  Fixed f{d, design, PopSizes(design), 0, 0, {}, {}, AmovaSchemes(design)};
  long double total = 0;
  for (double x : d.tri) total += x;
  // The total SSD is every pair distance summed and divided by N.
  f.ssd_total = total / design.pop.size();
  Scratch scratch;
  f.pop_within.resize(design.pops);
  // The observed within-population sums serve ssd_wp here and the whole-population permutations
  // later.
  WithinSums(d, design.pop.data(), design.pops, scratch, f.pop_within.data());
  const long double ssd_wp = SsdWithin(f.pop_within.data(), f.pop_size);
  if (design.TwoLevels()) {
    std::vector<uint32_t> label(design.pop.size());
    for (size_t i = 0; i < label.size(); ++i) label[i] = design.region[design.pop[i]];
    std::vector<long double> region_sum(design.regions);
    WithinSums(d, label.data(), design.regions, scratch, region_sum.data());
    const Sizes sizes = SizesOf(f.pop_size, design.region, design.regions);
    f.ssd_wr = SsdWithin(region_sum.data(), sizes.region);
    // Sums between populations, for the permutations of whole populations.
    f.between.assign(static_cast<size_t>(design.pops) * design.pops, 0);
    for (uint32_t i = 1; i < d.n; ++i) {
      const double* row = d.tri.data() + AmovaDistances::Index(i, 0);
      for (uint32_t j = 0; j < i; ++j) {
        const uint32_t p = design.pop[i], q = design.pop[j];
        if (p != q)
          f.between[static_cast<size_t>(std::max(p, q)) * design.pops + std::min(p, q)] += row[j];
      }
    }
  }
  AmovaResult result;
  result.table = AmovaTableFromSsd(design, f.ssd_total, f.ssd_wr, ssd_wp);
  const uint32_t perms = options.permutations;
  // Without permutations p stays empty and done stays 0.
  if (perms == 0) return result;

  const uint32_t tests = static_cast<uint32_t>(f.schemes.size());
  const uint64_t units = static_cast<uint64_t>(tests) * perms;
  // Each unit writes only its own slot, so results need no lock.
  std::vector<std::vector<long double>> phi(tests, std::vector<long double>(perms));
  std::atomic<uint64_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  // Each fetch claims 4 consecutive units; the last chunk is cut at units.
  constexpr uint64_t kChunk = 4;
  uint64_t reported = 0;  // per mille last reported: a report costs the window a repaint
  // Runs until the units are used up or stop is set. Only thread 0 reports, so reported and
  // progress are touched by one thread alone.
  auto work = [&](Scratch& s, bool reporting) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const uint64_t u0 = next.fetch_add(kChunk);
      if (u0 >= units) return;
      const uint64_t u1 = std::min(units, u0 + kChunk);
      for (uint64_t u = u0; u < u1; ++u) {
        // Unit u is permutation u % perms of test u / perms: with 999 permutations, unit 1000 is
        // permutation 1 of test 1.
        const uint32_t t = static_cast<uint32_t>(u / perms), k = static_cast<uint32_t>(u % perms);
        phi[t][k] = PermutedPhi(f, options.seed, t, k, s);
      }
      const uint64_t now = done.fetch_add(u1 - u0) + (u1 - u0);
      // Reports only when the per-mille figure changes; with 3000 units that is about every 3
      // units.
      if (reporting && progress && now * 1000 / units != reported) {
        reported = now * 1000 / units;
        // A false from progress stops every thread before its next chunk; units already claimed
        // still finish.
        if (!progress(now, units)) stop = true;
      }
    }
  };
  unsigned threads = options.threads ? options.threads : DefaultThreads();
  // At least one thread, and never more than units.
  threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(units)));
  std::vector<Scratch> scratches(threads);
  {
    // A helper's exception is carried back and rethrown here once all have ended.
    std::vector<std::exception_ptr> errors(threads);
    auto guarded = [&work, &scratches, &errors, &stop](unsigned h) {
      try {
        // The calling thread is helper 0, the only one that reports progress.
        work(scratches[h], h == 0);
      } catch (...) {
        errors[h] = std::current_exception();
        stop = true;
      }
    };
    {
      std::vector<std::jthread> helpers;
      for (unsigned h = 1; h < threads; ++h) {
        // Work is handed out in chunks, so a helper the system refuses only costs speed.
        try {
          helpers.emplace_back([&guarded, h] { guarded(h); });
        } catch (const std::system_error&) {
          break;
        }
      }
      // The calling thread works too; the jthreads join when helpers leaves scope, before any
      // error is read.
      guarded(0);
    }
    for (const std::exception_ptr& e : errors)
      if (e) std::rethrow_exception(e);
  }
  // On cancel this counts the permutations finished so far, possibly not every test.
  result.done = done.load();
  // Exceptions were rethrown above, so stop here means progress returned false.
  if (stop.load()) {
    result.cancelled = true;
    return result;
  }
  // The last word on progress, whichever thread finished: the window closes its progress box.
  if (progress && !progress(units, units)) {
    result.cancelled = true;
    return result;
  }
  for (uint32_t t = 0; t < tests; ++t) {
    const long double observed = result.table.phi[t];
    if (std::isnan(observed)) {
      result.p.push_back(kNan);
      continue;
    }
    uint64_t extreme = 0;
    // Permuted values up to kTieTolerance below the observed one count as at least as large.
    for (long double x : phi[t]) extreme += x >= observed - kTieTolerance;
    // Example: 999 permutations with 49 at least as large give (49 + 1) / 1000 = 0.05; the
    // smallest possible p is 1 / (perms + 1).
    result.p.push_back(static_cast<long double>(extreme + 1) / (perms + 1));
  }
  // stats is filled only when the run finished uncancelled.
  if (stats) *stats = std::move(phi);
  return result;
}

}  // namespace velk
