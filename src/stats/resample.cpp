#include "stats/resample.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/filter.h"
#include "stats/shannon.h"

namespace velk {

namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

template <class Draw>
void ResampleWith(const MatrixView& source, std::vector<uint8_t>& target, Draw draw) {
  const size_t n = source.n;
  target.resize(n * source.L);
  for (uint32_t a = 0; a < source.L; ++a) {
    const uint32_t b = draw();
    if (n) std::memcpy(target.data() + a * n, source.cells + b * n, n);
  }
}

struct LocusCounts {
  uint32_t c1 = 0, c0 = 0, c9 = 0;
};

// Per-locus counts; false when a locus holds a code other than 0, 1 and 9.
bool CountLoci(const MatrixView& m, std::vector<LocusCounts>& counts) {
  counts.assign(m.L, {});
  for (uint32_t l = 0; l < m.L; ++l) {
    const uint8_t* cells = m.cells + static_cast<size_t>(l) * m.n;
    LocusCounts& c = counts[l];
    for (uint32_t i = 0; i < m.n; ++i) {
      c.c1 += cells[i] == kPresent;
      c.c0 += cells[i] == kAbsent;
      c.c9 += cells[i] == kMissing;
    }
    if (c.c1 + c.c0 + c.c9 != m.n) return false;
  }
  return true;
}

bool Monomorphic(uint32_t c1, uint32_t c0, uint32_t c9) {
  return IsMonomorphicPresence(c1, c0, c9) || IsMonomorphicAbsence(c1, c0, c9);
}

// P(Binomial(m, p) = k) for k = 0 ... m, 0 < p < 1, through log-gamma so that large m does not
// underflow the first term.
std::vector<long double> BinomialPmf(uint32_t m, long double p) {
  std::vector<long double> pmf(m + 1);
  const long double lp = std::log(p), lq = std::log1p(-p);
  const long double lm = std::lgamma(static_cast<long double>(m) + 1);
  for (uint32_t k = 0; k <= m; ++k) {
    const long double lk = std::lgamma(static_cast<long double>(k) + 1) +
                           std::lgamma(static_cast<long double>(m - k) + 1);
    pmf[k] = std::exp(lm - lk + k * lp + (m - k) * lq);
  }
  return pmf;
}

// Walker's alias table over K bins: one uniform 32-bit word picks a column and, from the
// fraction left by the multiplication, the column itself or its alias. Entry: threshold << 32 |
// alias. Columns that keep all their mass alias to themselves.
std::vector<uint64_t> AliasTable(const std::vector<long double>& w) {
  const size_t K = w.size();
  long double total = 0;
  for (long double x : w) total += x;
  std::vector<long double> scaled(K);
  std::vector<uint32_t> small, large;
  for (size_t k = 0; k < K; ++k) {
    scaled[k] = w[k] / total * K;
    (scaled[k] < 1 ? small : large).push_back(static_cast<uint32_t>(k));
  }
  std::vector<uint64_t> table(K);
  for (size_t k = 0; k < K; ++k) table[k] = k;  // threshold 0, alias self: filled below
  std::vector<bool> full(K, false);
  while (!small.empty() && !large.empty()) {
    const uint32_t s = small.back(), l = large.back();
    small.pop_back();
    const long double t = std::ldexp(scaled[s], 32);
    const uint64_t threshold = t >= 0x1p32L ? 0xffffffffULL : static_cast<uint64_t>(t);
    table[s] = threshold << 32 | l;
    scaled[l] = (scaled[l] + scaled[s]) - 1;
    if (scaled[l] < 1) {
      large.pop_back();
      small.push_back(l);
    }
  }
  // What is left holds (up to rounding) exactly its own mass.
  for (uint32_t k : small) table[k] = k;
  for (uint32_t k : large) table[k] = k;
  return table;
}

// One draw from an alias table of K bins. Narrow: the column and the coin from one 32-bit word
// (the coin is the fraction u K mod 2^32, uniform within the column to K / 2^32); used while
// K <= 4096, a bias below 1e-6 that no replicate count can show. Wide: a 64-bit word.
template <bool kWide>
struct AliasDraw {
  static uint32_t Get(uint64_t x, uint64_t K, const uint64_t* table) {
    uint32_t col, frac;
    if constexpr (kWide) {
      const unsigned __int128 prod = static_cast<unsigned __int128>(x) * K;
      col = static_cast<uint32_t>(prod >> 64);
      frac = static_cast<uint32_t>(static_cast<uint64_t>(prod) >> 32);
    } else {
      const uint64_t prod = (x & 0xffffffffULL) * K;
      col = static_cast<uint32_t>(prod >> 32);
      frac = static_cast<uint32_t>(prod);
    }
    const uint64_t e = table[col];
    // Branch-free: the coin is a coin flip, a branch would be mispredicted half the time.
    const uint32_t take_alias = 0u - static_cast<uint32_t>(frac >= static_cast<uint32_t>(e >> 32));
    return col ^ ((col ^ static_cast<uint32_t>(e)) & take_alias);
  }
};

template <bool kWide>
void FillFromAlias(ReplicateRandom& g, uint32_t L, const std::vector<uint64_t>& table,
                   uint32_t* hist) {
  const uint64_t K = table.size();
  const uint64_t* t = table.data();
  uint32_t a = 0;
  if constexpr (!kWide) {
    for (; a + 2 <= L; a += 2) {
      const uint64_t x = g.Next();
      ++hist[AliasDraw<false>::Get(x, K, t)];
      ++hist[AliasDraw<false>::Get(x >> 32, K, t)];
    }
  }
  for (; a < L; ++a) ++hist[AliasDraw<kWide>::Get(g.Next(), K, t)];
}

}  // namespace

ReplicateRandom::ReplicateRandom(uint64_t seed) {
  for (auto& s : s_) s = SplitMix64(seed);
}

void ResampleLoci(const MatrixView& source, std::vector<uint8_t>& target, Random& rng) {
  ResampleWith(source, target,
               [&] { return static_cast<uint32_t>(rng.UniformInt(source.L)); });
}

void ResampleLoci(const MatrixView& source, std::vector<uint8_t>& target, ReplicateRandom& rng) {
  ResampleWith(source, target, [&] { return rng.Below(source.L); });
}

std::optional<MonomorphicFreeCopy> RemoveMonomorphicCopy(const MatrixView& m, Reporter& reporter) {
  std::vector<LocusCounts> counts;
  if (!CountLoci(m, counts)) {
    reporter.Error("Data matrix error.");
    return std::nullopt;
  }
  MonomorphicFreeCopy copy;
  copy.n = m.n;
  for (const auto& c : counts) copy.L += !Monomorphic(c.c1, c.c0, c.c9);
  copy.removed = m.L - copy.L;
  copy.cells.resize(static_cast<size_t>(copy.L) * m.n);
  uint8_t* out = copy.cells.data();
  for (uint32_t l = 0; l < m.L; ++l) {
    if (Monomorphic(counts[l].c1, counts[l].c0, counts[l].c9)) continue;
    if (m.n) std::memcpy(out, m.cells + static_cast<size_t>(l) * m.n, m.n);
    out += m.n;
  }
  return copy;
}

std::optional<BootstrapResult> BootstrapShannon(const MatrixView& m, const BootstrapSettings& s,
                                                Random& rng, Reporter& reporter,
                                                const ProgressFn& progress,
                                                std::vector<ReplicateTrace>* trace) {
  if (s.replicates < 2) {
    reporter.Error("BsShannon: Only single run selected performed");
    return std::nullopt;
  }
  if (m.n == 0 || m.L == 0) return std::nullopt;
  std::vector<LocusCounts> counts;
  if (!CountLoci(m, counts)) {
    reporter.Error("Data matrix error.");
    return std::nullopt;
  }
  const uint32_t n = m.n, L = m.L;
  const double p = s.presence_fraction;
  uint64_t missing = 0;
  for (const auto& c : counts) missing += c.c9;
  const bool random_fill = s.replace_missing && p != 0.0 && p != 1.0 && missing > 0;

  // Bins 0 ... n - 1: a kept locus with that many presences; bin n + 1: a dropped locus.
  // (A kept locus never has n presences: it would have no absence and no missing cell.)
  const uint32_t dropped = n + 1;
  const uint32_t bins = n + 2;
  std::vector<uint32_t> locus_bin;     // without random replacement: the bin of each locus
  std::vector<uint64_t> alias;         // with it: the alias table over the bins
  uint32_t lo = n, hi = 0;             // range of kept bins with presences that can occur
  auto note_bin = [&](uint32_t b) {
    if (b >= 1 && b < n) lo = std::min(lo, b), hi = std::max(hi, b);
  };
  if (!random_fill) {
    locus_bin.resize(L);
    for (uint32_t l = 0; l < L; ++l) {
      LocusCounts c = counts[l];
      if (s.replace_missing) {  // fixed replacement (p = 0 or 1) or nothing missing
        if (p == 1.0) c.c1 += c.c9; else c.c0 += c.c9;
        c.c9 = 0;
      }
      locus_bin[l] = Monomorphic(c.c1, c.c0, c.c9) ? dropped : c.c1;
      note_bin(locus_bin[l]);
    }
  } else {
    // Mass of each bin: 1/L sum over loci of P(c1 + Binomial(c9, p) = bin).
    std::vector<long double> w(bins, 0);
    std::map<uint32_t, std::vector<long double>> pmfs;
    for (const auto& c : counts) {
      auto it = pmfs.find(c.c9);
      if (it == pmfs.end()) it = pmfs.emplace(c.c9, BinomialPmf(c.c9, p)).first;
      const auto& pmf = it->second;
      for (uint32_t k = 0; k <= c.c9; ++k) {
        if (pmf[k] == 0) continue;
        const uint32_t c1 = c.c1 + k;  // no missing cell is left: kept when 0 < c1 < n
        const uint32_t b = c1 == 0 || c1 == n ? dropped : c1;
        w[b] += pmf[k];
        note_bin(b);
      }
    }
    alias = AliasTable(w);
  }

  // Per-bin terms of the index: mode 1 sums (c/n) log2(c/n) over the kept loci, mode 0 is
  // log2 T - (sum c log2 c) / T with T the presences of the kept loci.
  std::vector<long double> term(bins, 0);
  for (uint32_t c = 1; c < n; ++c) {
    if (s.frequency_mode == 1) {
      const long double q = c / static_cast<long double>(n);
      term[c] = q * Log2(q);
    } else {
      term[c] = c * Log2(static_cast<long double>(c));
    }
  }

  ReplicateRandom g(rng.Next());
  std::vector<uint32_t> hist(bins);
  const bool wide = bins > 4096;
  const uint32_t total = s.replicates;
  const uint32_t chunk = 1000;
  BootstrapResult r;
  long double sum = 0, sum_sq = 0;
  while (r.done < total) {
    const uint32_t end = std::min<uint64_t>(total, static_cast<uint64_t>(r.done) + chunk);
    for (; r.done < end; ++r.done) {
      std::fill(hist.begin(), hist.end(), 0);
      if (!random_fill) {
        const uint32_t* bin = locus_bin.data();
        uint32_t* h = hist.data();
        for (uint32_t a = 0; a < L; ++a) ++h[bin[g.Below(L)]];
      } else if (wide) {
        FillFromAlias<true>(g, L, alias, hist.data());
      } else {
        FillFromAlias<false>(g, L, alias, hist.data());
      }
      uint64_t presences = 0;
      long double terms = 0;
      for (uint32_t c = lo; c <= hi; ++c) {
        presences += static_cast<uint64_t>(hist[c]) * c;
        terms += hist[c] * term[c];
      }
      long double index2 = 0;
      if (presences == 0) {
        ++r.empty;
      } else if (s.frequency_mode == 1) {
        index2 = -terms;
      } else {
        const long double t = static_cast<long double>(presences);
        index2 = Log2(t) - terms / t;
      }
      const long double index = s.factor * index2;
      sum += index;
      sum_sq += index * index;
      if (trace) trace->push_back({L - hist[dropped], presences, index});
    }
    if (progress && !progress(r.done, total)) {
      r.cancelled = r.done < total;
      break;
    }
  }
  const long double done = r.done;
  r.mean = sum / done;
  r.variance = r.done > 1 ? (sum_sq - done * r.mean * r.mean) / (done - 1) : 0;
  if (r.variance < 0) r.variance = 0;
  return r;
}

}  // namespace velk
