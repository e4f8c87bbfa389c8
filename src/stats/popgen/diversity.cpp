#include "stats/popgen/diversity.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "stats/resample.h"
#include "util/threads.h"

namespace velk {

namespace {

constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
// A permuted Fst this close to the observed one counts as equal: the same sums taken in another
// order may differ in the last bits and must not make a p-value smaller.
constexpr long double kTieTolerance = 1e-11L;
// Both alleles at least this frequent: the locus counts as polymorphic (the 5 % criterion).
constexpr long double kPolymorphic = 0.05L;

uint64_t Mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The stream of replicate k of one kind (1 bootstrap, 2 permutation) of a series.
uint64_t StreamSeed(uint64_t seed, uint32_t kind, uint32_t k) {
  return Mix64(seed ^ Mix64((static_cast<uint64_t>(kind) << 32) | k));
}

// Figures of one population at one locus.
struct PopLocus {
  long double band = 0, q = 0, var = 0;
  long double h = 0, uh = 0, shannon = 0;
  bool polymorphic = false;
};

PopLocus Figures(AlleleEstimator estimator, uint32_t present, uint32_t scored, long double fis,
                 const GammaRatios* ratios) {
  PopLocus f;
  const AlleleEstimate e = EstimateNullAllele(estimator, scored - present, scored, fis, ratios);
  f.band = static_cast<long double>(present) / scored;
  f.q = e.q;
  f.var = e.var;
  const long double p = 1 - e.q;
  f.h = 2 * p * e.q;
  f.uh = f.h + 2 * e.var;
  f.shannon = 0;
  if (p > 0) f.shannon -= p * std::log(p);
  if (e.q > 0) f.shannon -= e.q * std::log(e.q);
  f.polymorphic = e.q >= kPolymorphic && p >= kPolymorphic;
  return f;
}

// Figures by (scored, absent): populations of a data set share few such pairs, and the estimate
// with its logarithms costs far more than the look-up.
class FigureCache {
 public:
  FigureCache(AlleleEstimator e, long double fis, const GammaRatios* ratios)
      : e_(e), fis_(fis), ratios_(ratios) {}
  const PopLocus& Get(uint32_t present, uint32_t scored) {
    const uint32_t key = (scored << 16) | (scored - present);  // both below 65536
    auto [it, fresh] = map_.try_emplace(key);
    if (fresh) it->second = Figures(e_, present, scored, fis_, ratios_);
    return it->second;
  }

 private:
  AlleleEstimator e_;
  long double fis_;
  const GammaRatios* ratios_;
  std::unordered_map<uint32_t, PopLocus> map_;
};

// Sums over the loci of one chunk, added up in chunk order so the totals do not depend on the
// number of threads.
struct Partial {
  std::vector<long double> band, h, h2, uh, uh2, sh, sh2, jx, jux, jxy;
  std::vector<uint32_t> poly;
  long double ht = 0, hw = 0;
  uint32_t used = 0, unscored = 0, rule = 0, polymorphic_loci = 0;
  explicit Partial(uint32_t pops)
      : band(pops),
        h(pops),
        h2(pops),
        uh(pops),
        uh2(pops),
        sh(pops),
        sh2(pops),
        jx(pops),
        jux(pops),
        jxy(PairIndex(pops, 0)),
        poly(pops) {}
};

enum class LocusUse : uint8_t { Used, Unscored, Rule };

// Ht and Hw of one locus from its estimates (Lynch & Milligan 1994, eqs. for Ht and Hw):
// Ht = 2 qbar (1 - qbar) + 2 Var(qbar), Var(qbar) = sum Var(q_j) / pops^2; Hw = mean of uH_j.
void HtHw(const PopLocus* f, uint32_t pops, long double& ht, long double& hw) {
  long double qbar = 0, var = 0, uh = 0;
  for (uint32_t j = 0; j < pops; ++j) qbar += f[j].q, var += f[j].var, uh += f[j].uh;
  qbar /= pops;
  var /= static_cast<long double>(pops) * pops;
  ht = 2 * qbar * (1 - qbar) + 2 * var;
  hw = uh / pops;
}

long double SeOverLoci(long double sum, long double sum2, uint32_t n) {
  if (n < 2) return kNan;
  const long double var = std::max(0.0L, (sum2 - sum * sum / n) / (n - 1));
  return std::sqrt(var / n);
}

long double StandardDeviation(const std::vector<long double>& v) {
  if (v.size() < 2) return kNan;
  long double mean = 0;
  for (long double x : v) mean += x;
  mean /= v.size();
  long double ss = 0;
  for (long double x : v) ss += (x - mean) * (x - mean);
  return std::sqrt(ss / (v.size() - 1));
}

// Draws of bootstrap replicate b, in order, passed to sink: the one definition of the draw.
template <class Sink>
void DrawLoci(uint32_t count, uint64_t seed, uint32_t b, Sink sink) {
  ReplicateRandom rng(StreamSeed(seed, 1, b));
  struct Pass {
    Sink& sink;
    void One(uint32_t l) { sink(l); }
    void Two(uint32_t a, uint32_t c) { sink(a), sink(c); }
  } pass{sink};
  rng.BelowEach(count, ReplicateRandom::RejectBelow(count), count, pass);
}

}  // namespace

PopulationRuns RunsOf(const std::vector<uint32_t>& pop, uint32_t pops) {
  PopulationRuns r;
  r.pops = pops;
  for (uint32_t i = 0; i < pop.size(); ++i) {
    if (!r.runs.empty() && r.runs.back().pop == pop[i] &&
        r.runs.back().begin + r.runs.back().length == i)
      ++r.runs.back().length;
    else
      r.runs.push_back({i, 1, pop[i]});
  }
  return r;
}

namespace {

constexpr uint64_t kLowBits = 0x0101010101010101ULL;

// The sum of the eight byte lanes of acc, each at most 255.
inline uint32_t LaneSum(uint64_t acc) {
  const uint64_t pairs = (acc & 0x00ff00ff00ff00ffULL) + ((acc >> 8) & 0x00ff00ff00ff00ffULL);
  return static_cast<uint32_t>((pairs * 0x0001000100010001ULL) >> 48);
}

}  // namespace

void CountLocus(const uint8_t* cells, const PopulationRuns& runs, LocusBandCounts& counts) {
  counts.present.assign(runs.pops, 0);
  counts.scored.assign(runs.pops, 0);
  for (const PopulationRuns::Run& run : runs.runs) {
    // Cells are 0, 1 or 9: bit 0 is set for 1 and 9, bit 3 for 9 alone. Eight cells a word, the
    // bits gathered in byte lanes that cannot overflow within 255 words.
    const uint8_t* c = cells + run.begin;
    const uint32_t length = run.length;
    uint32_t odd = 0, missing = 0, k = 0;
    while (length - k >= 8) {
      const uint32_t words = std::min<uint32_t>((length - k) / 8, 255);
      uint64_t a1 = 0, a9 = 0;
      for (uint32_t w = 0; w < words; ++w, k += 8) {
        uint64_t x;
        std::memcpy(&x, c + k, 8);
        a1 += x & kLowBits;
        a9 += (x >> 3) & kLowBits;
      }
      odd += LaneSum(a1), missing += LaneSum(a9);
    }
    for (; k < length; ++k) odd += c[k] & 1, missing += c[k] >> 3;
    counts.present[run.pop] += odd - missing;
    counts.scored[run.pop] += length - missing;
  }
}

GammaRatios::GammaRatios(uint32_t max_n) : t_(static_cast<size_t>(max_n) + 2) {
  for (size_t k = 0; k < t_.size(); ++k) {
    const long double a = static_cast<long double>(k);
    t_[k] = std::exp(std::lgamma(a + 1) - std::lgamma(a + 0.5L));
  }
}

AlleleEstimate EstimateNullAllele(AlleleEstimator estimator, uint32_t absent, uint32_t scored,
                                  long double fis, const GammaRatios* ratios) {
  AlleleEstimate e;
  const long double n = scored;
  if (estimator == AlleleEstimator::Bayesian) {
    // Posterior of q under a uniform prior, likelihood (q^2)^absent (1 - q^2)^(n - absent):
    // E[q] = G(a + 1) G(n + 3/2) / (G(a + 1/2) G(n + 2)), E[q^2] = (a + 1/2) / (n + 3/2).
    e.q = (*ratios)(absent) / (*ratios)(scored + 1);
    e.var = std::max(0.0L, (absent + 0.5L) / (n + 1.5L) - e.q * e.q);
    return e;
  }
  const long double x = absent / n;
  if (absent == 0) return e;  // every scored individual shows the band: q = 0, no spread
  if (fis >= 1) {
    // Complete inbreeding: the band-absent phenotype is the null homozygote, q = x.
    e.q = x;
    e.var = x * (1 - x) / n;
    return e;
  }
  // Band-absent frequency x = (1 - F) q^2 + F q, solved for q: q = g(x) = (s - F) / (2 (1 - F))
  // with s = sqrt(F^2 + 4 (1 - F) x); g'(x) = 1 / s, g''(x) = -2 (1 - F) / s^3.
  const long double s = std::sqrt(fis * fis + 4 * (1 - fis) * x);
  const long double g = (s - fis) / (2 * (1 - fis));
  const long double var_x = x * (1 - x) / n;
  e.var = var_x / (s * s);  // the delta method: Var(q) = Var(x) g'(x)^2
  if (estimator == AlleleEstimator::SquareRoot) {
    e.q = g;
    return e;
  }
  // Lynch & Milligan: q = g(x) / (1 + g''(x) Var(x) / (2 g(x))); with F = 0 their
  // q = x^1/2 (1 - Var(x) / (8 x^2))^-1.
  const long double g2 = -2 * (1 - fis) / (s * s * s);
  e.q = std::clamp(g / (1 + g2 * var_x / (2 * g)), 0.0L, 1.0L);
  return e;
}

std::string DiversityDesignProblem(const std::vector<uint32_t>& pop, uint32_t pops,
                                   const std::vector<std::string>& names) {
  if (pops < 2)
    return "Gene diversity and Fst need at least two populations, and the individuals analysed "
           "form only one.";
  std::vector<uint32_t> size(pops, 0);
  for (uint32_t j : pop) ++size[j];
  for (uint32_t j = 0; j < pops; ++j)
    if (size[j] < 2) {
      const std::string name = j < names.size() ? names[j] : "population " + std::to_string(j + 1);
      return "The population " + name + " has " +
             (size[j] ? "only one individual" : "no individual") +
             ": every population needs at least two.";
    }
  return "";
}

std::vector<uint32_t> PermutedPopulations(const std::vector<uint32_t>& pop, uint64_t seed,
                                          uint32_t k) {
  ReplicateRandom rng(StreamSeed(seed, 2, k));
  std::vector<uint32_t> v = pop;
  for (uint32_t i = static_cast<uint32_t>(v.size()); i > 1; --i)
    std::swap(v[i - 1], v[rng.Below(i)]);
  return v;
}

std::vector<uint32_t> BootstrapLoci(uint32_t count, uint64_t seed, uint32_t b) {
  std::vector<uint32_t> v;
  v.reserve(count);
  DrawLoci(count, seed, b, [&v](uint32_t l) { v.push_back(l); });
  return v;
}

DiversityResult RunGeneDiversity(const MatrixView& m, const std::vector<uint32_t>& pop,
                                 uint32_t pops, const DiversityOptions& options,
                                 const DiversityProgressFn& progress) {
  DiversityResult r;
  r.error = DiversityDesignProblem(pop, pops, {});
  if (!r.error.empty()) return r;
  r.loci = m.L;
  const AlleleEstimator est = options.estimator;
  const long double fis = options.fis;
  const unsigned threads = std::max(1u, options.threads ? options.threads : DefaultThreads());
  const PopulationRuns runs = RunsOf(pop, pops);
  const GammaRatios ratios(est == AlleleEstimator::Bayesian ? m.n : 0);
  const GammaRatios* rp = est == AlleleEstimator::Bayesian ? &ratios : nullptr;

  // Pass over the loci: every figure of the observed data, and Ht, Hw per locus for the bootstrap.
  const uint32_t L = m.L;
  // At most 256 chunks, fewer when many populations make a chunk's sums large; the cut depends
  // on the data alone, never on the threads.
  const uint64_t sums = PairIndex(pops, 0) + 10ull * pops;
  const uint64_t max_chunks = std::clamp<uint64_t>((uint64_t{1} << 24) / sums, 1, 256);
  const uint32_t chunk = static_cast<uint32_t>(
      std::max<uint64_t>(256, (static_cast<uint64_t>(L) + max_chunks - 1) / max_chunks));
  const uint32_t chunks = (L + chunk - 1) / chunk;
  std::vector<Partial> partials(chunks, Partial(pops));
  // Ht and Hw of every locus, side by side: a bootstrap draw reads both.
  std::vector<std::array<double, 2>> locus_h(L);
  std::vector<LocusUse> use(L, LocusUse::Used);
  if (options.per_locus) {
    r.band_freq.assign(static_cast<size_t>(L) * pops, 0);
    r.null_freq.assign(static_cast<size_t>(L) * pops, 0);
  }
  ParallelFor(chunks, threads, [&](size_t c) {
    Partial& a = partials[c];
    LocusBandCounts counts;
    std::vector<PopLocus> f(pops);
    FigureCache cache(est, fis, rp);
    const uint32_t l1 = std::min<uint32_t>(L, static_cast<uint32_t>((c + 1) * chunk));
    for (uint32_t l = static_cast<uint32_t>(c * chunk); l < l1; ++l) {
      CountLocus(m.cells + static_cast<size_t>(l) * m.n, runs, counts);
      uint32_t present = 0, scored = 0;
      bool unscored = false, rule = false;
      for (uint32_t j = 0; j < pops; ++j) {
        present += counts.present[j], scored += counts.scored[j];
        unscored |= counts.scored[j] == 0;
        rule |= counts.scored[j] - counts.present[j] < kLynchMilliganMinAbsent;
      }
      a.polymorphic_loci += present > 0 && present < scored;
      if (unscored) {
        use[l] = LocusUse::Unscored, ++a.unscored;
        continue;
      }
      if (est == AlleleEstimator::LynchMilligan && rule) {
        use[l] = LocusUse::Rule, ++a.rule;
        continue;
      }
      ++a.used;
      for (uint32_t j = 0; j < pops; ++j) {
        f[j] = cache.Get(counts.present[j], counts.scored[j]);
        const PopLocus& x = f[j];
        a.band[j] += x.band;
        a.h[j] += x.h, a.h2[j] += x.h * x.h;
        a.uh[j] += x.uh, a.uh2[j] += x.uh * x.uh;
        a.sh[j] += x.shannon, a.sh2[j] += x.shannon * x.shannon;
        const long double p = 1 - x.q;
        a.jx[j] += p * p + x.q * x.q;
        a.jux[j] += 1 - x.uh;
        a.poly[j] += x.polymorphic;
        for (uint32_t k = 0; k < j; ++k) a.jxy[PairIndex(j, k)] += p * (1 - f[k].q) + x.q * f[k].q;
        if (options.per_locus) {
          r.band_freq[static_cast<size_t>(l) * pops + j] = x.band;
          r.null_freq[static_cast<size_t>(l) * pops + j] = x.q;
        }
      }
      long double ht, hw;
      HtHw(f.data(), pops, ht, hw);
      a.ht += ht, a.hw += hw;
      locus_h[l] = {static_cast<double>(ht), static_cast<double>(hw)};
    }
  });
  Partial t(pops);
  for (const Partial& a : partials) {
    for (uint32_t j = 0; j < pops; ++j) {
      t.band[j] += a.band[j], t.h[j] += a.h[j], t.h2[j] += a.h2[j], t.uh[j] += a.uh[j];
      t.uh2[j] += a.uh2[j], t.sh[j] += a.sh[j], t.sh2[j] += a.sh2[j], t.jx[j] += a.jx[j];
      t.jux[j] += a.jux[j], t.poly[j] += a.poly[j];
    }
    for (size_t k = 0; k < t.jxy.size(); ++k) t.jxy[k] += a.jxy[k];
    t.ht += a.ht, t.hw += a.hw;
    t.used += a.used, t.unscored += a.unscored, t.rule += a.rule;
    t.polymorphic_loci += a.polymorphic_loci;
  }
  partials.clear();
  if (t.polymorphic_loci == 0) {
    r.error =
        "No locus is polymorphic in the individuals analysed (every locus shows the band in all "
        "of them or in none), so gene diversity and Fst cannot be computed.";
    return r;
  }
  if (t.used == 0) {
    r.error = t.rule > 0 && t.unscored == 0
                  ? "No locus has at least 3 band-absent individuals in every population, so "
                    "Lynch & Milligan's rule leaves no locus. Choose the square-root or the "
                    "Bayesian estimate."
                  : "No locus is scored in at least one individual of every population, so gene "
                    "diversity and Fst have no data.";
    return r;
  }
  const uint32_t U = t.used;
  r.loci_used = U, r.loci_unscored = t.unscored, r.loci_rule = t.rule;
  std::vector<uint32_t> size(pops, 0);
  for (uint32_t j : pop) ++size[j];
  r.pops.resize(pops);
  for (uint32_t j = 0; j < pops; ++j) {
    PopulationDiversity& d = r.pops[j];
    d.n = size[j];
    d.polymorphic = t.poly[j];
    d.percent_polymorphic = 100.0L * t.poly[j] / U;
    d.band_frequency = t.band[j] / U;
    d.hj = t.h[j] / U, d.hj_se = SeOverLoci(t.h[j], t.h2[j], U);
    d.uhj = t.uh[j] / U, d.uhj_se = SeOverLoci(t.uh[j], t.uh2[j], U);
    d.shannon = t.sh[j] / U, d.shannon_se = SeOverLoci(t.sh[j], t.sh2[j], U);
  }
  r.ht = t.ht / U, r.hw = t.hw / U, r.hb = r.ht - r.hw;
  r.fst = r.ht > 0 ? r.hb / r.ht : kNan;
  const size_t pairs = t.jxy.size();
  r.nei_identity.resize(pairs), r.nei_distance.resize(pairs), r.nei_unbiased.resize(pairs);
  for (uint32_t j = 1; j < pops; ++j)
    for (uint32_t k = 0; k < j; ++k) {
      const size_t x = PairIndex(j, k);
      const long double jxy = t.jxy[x] / U;
      r.nei_identity[x] = jxy / std::sqrt((t.jx[j] / U) * (t.jx[k] / U));
      r.nei_distance[x] = -std::log(r.nei_identity[x]);
      r.nei_unbiased[x] = -std::log(jxy / std::sqrt((t.jux[j] / U) * (t.jux[k] / U)));
    }
  // The used loci in order, with their Ht and Hw, for the bootstrap.
  std::vector<uint32_t> used;
  used.reserve(U);
  for (uint32_t l = 0; l < L; ++l)
    if (use[l] == LocusUse::Used) used.push_back(l);
  for (uint32_t k = 0; k < U; ++k) locus_h[k] = locus_h[used[k]];  // used[k] >= k
  locus_h.resize(U);
  locus_h.shrink_to_fit();
  use.clear();
  use.shrink_to_fit();
  if (options.per_locus) {
    std::vector<long double> band(static_cast<size_t>(U) * pops), q(band.size());
    for (uint32_t k = 0; k < U; ++k)
      for (uint32_t j = 0; j < pops; ++j) {
        band[static_cast<size_t>(k) * pops + j] =
            r.band_freq[static_cast<size_t>(used[k]) * pops + j];
        q[static_cast<size_t>(k) * pops + j] = r.null_freq[static_cast<size_t>(used[k]) * pops + j];
      }
    r.band_freq = std::move(band), r.null_freq = std::move(q);
    r.used = used;
    for (uint32_t& l : r.used) ++l;
  }

  // The replicates: bootstraps first, then permutations, each from its own stream.
  const uint32_t B = options.bootstraps, P = options.permutations;
  const uint64_t units = static_cast<uint64_t>(B) + P;
  r.ht_se = r.hw_se = r.hb_se = r.fst_se = kNan;
  r.fst_p = kNan;
  if (units == 0) return r;
  std::vector<long double> b_ht(B), b_hw(B), b_hb(B), b_fst(B), p_fst(P);
  std::atomic<uint64_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  uint64_t reported = 0;  // per mille last reported
  const unsigned shares = static_cast<unsigned>(std::min<uint64_t>(threads, units));
  RunShares(shares, [&](unsigned share) {
    std::vector<uint32_t> cnt;
    std::vector<PopLocus> f(pops);
    FigureCache cache(est, fis, rp);
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const uint64_t u = next.fetch_add(1);
      if (u >= units) return;
      if (u < B) {
        const uint32_t b = static_cast<uint32_t>(u);
        long double sht = 0, shw = 0;
        DrawLoci(U, options.seed, b,
                 [&](uint32_t k) { sht += locus_h[k][0], shw += locus_h[k][1]; });
        b_ht[b] = sht / U, b_hw[b] = shw / U, b_hb[b] = b_ht[b] - b_hw[b];
        b_fst[b] = sht > 0 ? (sht - shw) / sht : kNan;
      } else {
        const uint32_t k = static_cast<uint32_t>(u - B);
        const std::vector<uint32_t> pp = PermutedPopulations(pop, options.seed, k);
        cnt.assign(static_cast<size_t>(pops) * 16, 0);
        long double sht = 0, shw = 0;
        for (uint32_t l : used) {
          const uint8_t* c = m.cells + static_cast<size_t>(l) * m.n;
          for (uint32_t i = 0; i < m.n; ++i) ++cnt[pp[i] * 16 + c[i]];
          bool complete = true;
          for (uint32_t j = 0; j < pops; ++j) {
            uint32_t* q = cnt.data() + j * 16;
            const uint32_t present = q[1], scored = q[0] + q[1];
            q[0] = q[1] = q[9] = 0;
            if (scored == 0) {
              complete = false;
              continue;
            }
            if (complete) f[j] = cache.Get(present, scored);
          }
          // A locus that the shuffle leaves unscored in some population is left out of this
          // permutation's sums.
          if (!complete) continue;
          long double ht, hw;
          HtHw(f.data(), pops, ht, hw);
          sht += ht, shw += hw;
        }
        p_fst[k] = sht > 0 ? (sht - shw) / sht : kNan;
      }
      const uint64_t now = done.fetch_add(1) + 1;
      if (share == 0 && progress && now * 1000 / units != reported) {
        reported = now * 1000 / units;
        if (!progress(now, units)) stop = true;
      }
    }
  });
  r.done = done.load();
  if (stop.load() || (progress && !progress(units, units))) {
    r.cancelled = true;
    return r;
  }
  if (B > 0) {
    r.ht_se = StandardDeviation(b_ht), r.hw_se = StandardDeviation(b_hw);
    r.hb_se = StandardDeviation(b_hb), r.fst_se = StandardDeviation(b_fst);
  }
  if (P > 0 && !std::isnan(r.fst)) {
    uint64_t extreme = 0;
    for (long double x : p_fst) extreme += !std::isnan(x) && x >= r.fst - kTieTolerance;
    r.fst_p = static_cast<long double>(extreme + 1) / (P + 1);
  }
  return r;
}

}  // namespace velk
