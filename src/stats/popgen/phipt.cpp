#include "stats/popgen/phipt.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "util/threads.h"

namespace velk {

namespace {

constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
// As in AMOVA: a permuted Phi this close to the observed one counts as equal, since the same
// partition summed another way may differ in the last bits.
constexpr long double kTieTolerance = 1e-11L;
// Permutations handed out at a time: a pair's distances are gathered once per block.
constexpr uint32_t kBlock = 128;

// One pair's sums that no permutation changes, and its distances as a full square so that any
// member's row reads forwards.
struct PairWork {
  uint32_t a = 0, b = 0;  // the pair, b < a; a == b: none yet
  PairDesign pair;
  uint32_t n = 0, na = 0, nb = 0;
  std::vector<double> square;  // n x n
  std::vector<long double> row_sum;
  long double total = 0;  // the distances of every pair of members
  // The table's constants for two populations of sizes na and nb.
  long double n0 = 0;
};

void Prepare(const AmovaDistances& d, const AmovaDesign& design, uint32_t a, uint32_t b,
             PairWork& w) {
  w.a = a;
  w.b = b;
  w.pair = PairOf(design, a, b);
  w.n = static_cast<uint32_t>(w.pair.members.size());
  w.na = static_cast<uint32_t>(std::count(w.pair.design.pop.begin(), w.pair.design.pop.end(), 0u));
  w.nb = w.n - w.na;
  w.square.assign(static_cast<size_t>(w.n) * w.n, 0);
  w.row_sum.assign(w.n, 0);
  w.total = 0;
  for (uint32_t i = 0; i < w.n; ++i) {
    double* row = w.square.data() + static_cast<size_t>(i) * w.n;
    for (uint32_t j = 0; j < w.n; ++j) row[j] = d.At(w.pair.members[i], w.pair.members[j]);
  }
  for (uint32_t i = 0; i < w.n; ++i) {
    const double* row = w.square.data() + static_cast<size_t>(i) * w.n;
    long double s = 0;
    for (uint32_t j = 0; j < w.n; ++j) s += row[j];
    w.row_sum[i] = s;
    for (uint32_t j = 0; j < i; ++j) w.total += row[j];
  }
  const long double N = w.n;
  const long double sum_np2 =
      static_cast<long double>(w.na) * w.na + static_cast<long double>(w.nb) * w.nb;
  w.n0 = (N - sum_np2 / N) / 1;
}

// PhiPT of the pair from its sum of squared deviations within populations, in the order of
// operations AMOVA's table uses.
long double PhiFromSsd(const PairWork& w, long double ssd_wp) {
  if (w.n < 3) return kNan;
  const long double ssd_total = w.total / w.n;
  const long double msd_among = (ssd_total - ssd_wp) / 1;
  const long double sw = ssd_wp / (static_cast<long double>(w.n) - 2);
  const long double sa = (msd_among - sw) / w.n0;
  const long double sum = sa + sw;
  return sum != 0 ? sa / sum : kNan;
}

// Working buffers of one thread.
struct Scratch {
  PairWork work;
  std::vector<uint32_t> pop, region, members;
};

// PhiPT of the pair under permutation k: the distances within the smaller permuted population
// are summed; those within the other follow from the row sums.
long double PermutedPhi(const PairWork& w, uint64_t seed, uint32_t k, Scratch& s) {
  PermuteAmovaDesign(w.pair.design, AmovaScheme::IndividualsAmongAll, seed,
                     static_cast<uint32_t>(PairwisePhiptResult::PairIndex(w.a, w.b)), k, s.pop,
                     s.region);
  const uint32_t small = w.na <= w.nb ? 0 : 1;
  s.members.clear();
  for (uint32_t i = 0; i < w.n; ++i)
    if (s.pop[i] == small) s.members.push_back(i);
  const uint32_t* m = s.members.data();
  const uint32_t count = static_cast<uint32_t>(s.members.size());
  long double within = 0, rows = 0;
  for (uint32_t x = 0; x < count; ++x) {
    const double* row = w.square.data() + static_cast<size_t>(m[x]) * w.n;
    double r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    uint32_t y = 0;
    for (; y + 4 <= x; y += 4) {
      r0 += row[m[y]];
      r1 += row[m[y + 1]];
      r2 += row[m[y + 2]];
      r3 += row[m[y + 3]];
    }
    for (; y < x; ++y) r0 += row[m[y]];
    within += static_cast<long double>((r0 + r1) + (r2 + r3));
    rows += w.row_sum[m[x]];
  }
  // Sums within the other population: every pair of members, less the pairs that touch the
  // smaller one (its rows, which count its own pairs twice).
  const long double other = w.total - rows + within;
  const long double ssd_wp =
      small == 0 ? within / w.na + other / w.nb : other / w.na + within / w.nb;
  return PhiFromSsd(w, ssd_wp);
}

}  // namespace

PairDesign PairOf(const AmovaDesign& design, uint32_t a, uint32_t b) {
  PairDesign r;
  r.design.pops = 2;
  for (uint32_t g : {a, b})
    for (uint32_t i = 0; i < design.pop.size(); ++i)
      if (design.pop[i] == g) {
        r.members.push_back(i);
        r.design.pop.push_back(g == a ? 0 : 1);
      }
  return r;
}

PairwisePhiptResult RunPairwisePhipt(const AmovaDistances& d, const AmovaDesign& design,
                                     const PairwisePhiptOptions& options,
                                     const PhiptProgressFn& progress) {
  PairwisePhiptResult result;
  const uint32_t pops = design.pops;
  result.pops = pops;
  const size_t pairs = pops > 1 ? PairwisePhiptResult::PairIndex(pops, 0) : 0;
  result.phi.assign(pairs, kNan);
  // The observed values through AMOVA's own table.
  {
    PairWork w;
    for (uint32_t a = 1; a < pops; ++a)
      for (uint32_t b = 0; b < a; ++b) {
        Prepare(d, design, a, b, w);
        if (w.n < 3) continue;
        long double within_a = 0, within_b = 0;
        for (uint32_t i = 0; i < w.n; ++i)
          for (uint32_t j = 0; j < i; ++j) {
            const uint32_t pi = w.pair.design.pop[i], pj = w.pair.design.pop[j];
            if (pi == pj)
              (pi == 0 ? within_a : within_b) += w.square[static_cast<size_t>(i) * w.n + j];
          }
        const long double ssd_wp = within_a / w.na + within_b / w.nb;
        result.phi[PairwisePhiptResult::PairIndex(a, b)] =
            AmovaTableFromSsd(w.pair.design, w.total / w.n, 0, ssd_wp).phi[0];
      }
  }
  const uint32_t perms = options.permutations;
  if (perms == 0 || pairs == 0) return result;

  const uint32_t blocks = (perms + kBlock - 1) / kBlock;
  const uint64_t units = static_cast<uint64_t>(pairs) * blocks;
  const uint64_t total = static_cast<uint64_t>(pairs) * perms;
  std::vector<uint32_t> extreme(pairs, 0);  // per pair: permutations at least as large
  std::vector<std::atomic<uint32_t>> counted(pairs);
  for (auto& c : counted) c = 0;
  std::atomic<uint64_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  std::vector<std::pair<uint32_t, uint32_t>> pair_of(pairs);
  for (uint32_t a = 1; a < pops; ++a)
    for (uint32_t b = 0; b < a; ++b) pair_of[PairwisePhiptResult::PairIndex(a, b)] = {a, b};
  unsigned threads = options.threads ? options.threads : AvailableThreads();
  threads = std::max(
      1u, std::min<unsigned>(threads, static_cast<unsigned>(std::min<uint64_t>(units, 1u << 16))));
  std::vector<Scratch> scratches(threads);
  uint64_t reported = 0;  // per mille last reported
  RunShares(threads, [&](unsigned h) {
    WorkerScope scope;
    Scratch& s = scratches[h];
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const uint64_t u = next.fetch_add(1);
      if (u >= units) return;
      const size_t pair = static_cast<size_t>(u / blocks);
      const uint32_t k0 = static_cast<uint32_t>(u % blocks) * kBlock;
      const uint32_t k1 = std::min(perms, k0 + kBlock);
      const long double observed = result.phi[pair];
      uint32_t count = 0;
      if (!std::isnan(observed)) {
        const auto [a, b] = pair_of[pair];
        if (s.work.a != a || s.work.b != b || s.work.a == s.work.b)
          Prepare(d, design, a, b, s.work);
        for (uint32_t k = k0; k < k1; ++k)
          count += PermutedPhi(s.work, options.seed, k, s) >= observed - kTieTolerance;
      }
      counted[pair].fetch_add(count);
      const uint64_t now = done.fetch_add(k1 - k0) + (k1 - k0);
      if (h == 0 && progress && now * 1000 / total != reported) {
        reported = now * 1000 / total;
        if (!progress(now, total)) stop = true;
      }
    }
  });
  result.done = done.load();
  if (stop.load() || (progress && !progress(total, total))) {
    result.cancelled = true;
    return result;
  }
  for (size_t q = 0; q < pairs; ++q) extreme[q] = counted[q].load();
  result.p.resize(pairs);
  for (size_t q = 0; q < pairs; ++q)
    result.p[q] =
        std::isnan(result.phi[q]) ? kNan : static_cast<long double>(extreme[q] + 1) / (perms + 1);
  return result;
}

}  // namespace velk
