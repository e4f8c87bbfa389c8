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

// Draws from a discrete distribution over bins by inversion of a 32-bit uniform word: bin k
// takes the words in [cdf[k - 1], cdf[k]), the masses rounded to multiples of 2^-32 (the last
// bin with mass ends at 2^32). A guide table on the top bits of the word names the bin at once
// for almost every word; only words in a guide cell that holds a bin boundary scan on from the
// cell's first bin. Cheaper than an alias table's multiply, compare and select, and exact to
// 2^-32 per bin whatever the number of bins.
class InverseTable {
 public:
  explicit InverseTable(const std::vector<long double>& mass) {
    const size_t K = mass.size();
    long double total = 0;
    for (long double m : mass) total += m;
    cdf_.resize(K);
    size_t last = 0;
    long double cum = 0;
    for (size_t k = 0; k < K; ++k) {
      cum += mass[k];
      if (mass[k] > 0) last = k;
      const long double c = std::ldexp(cum / total, 32);
      cdf_[k] = c >= 0x1p32L ? kTop : static_cast<uint64_t>(std::llround(c));
      if (k && cdf_[k] < cdf_[k - 1]) cdf_[k] = cdf_[k - 1];
    }
    for (size_t k = last; k < K; ++k) cdf_[k] = kTop;
    // About 32 guide cells a bin: few cells hold a boundary.
    bits_ = 10;
    while (bits_ < 20 && (size_t{1} << bits_) < 32 * K) ++bits_;
    guide_.resize(size_t{1} << bits_);
    uint32_t bin = 0;
    for (size_t j = 0; j < guide_.size(); ++j) {
      const uint64_t lo = static_cast<uint64_t>(j) << (32 - bits_);
      const uint64_t hi = lo + (uint64_t{1} << (32 - bits_)) - 1;
      while (cdf_[bin] <= lo) ++bin;
      guide_[j] = cdf_[bin] > hi ? bin : bin | kBoundary;
    }
  }

  // The drawing itself, on plain pointers that a caller keeps in registers.
  struct Drawer {
    const uint64_t* cdf;
    const uint32_t* guide;
    int shift;
    uint32_t Draw(uint32_t u) const {
      uint32_t e = guide[u >> shift];
      if (__builtin_expect(e & kBoundary, 0)) {
        e &= ~kBoundary;
        while (cdf[e] <= u) ++e;
      }
      return e;
    }
  };
  Drawer drawer() const { return {cdf_.data(), guide_.data(), 32 - bits_}; }

 private:
  static constexpr uint64_t kTop = uint64_t{1} << 32;
  static constexpr uint32_t kBoundary = 1u << 31;
  std::vector<uint64_t> cdf_;
  std::vector<uint32_t> guide_;
  int bits_ = 10;
};

// The replicate's histogram of bins is kept as two interleaved halves, hist[2 b] and
// hist[2 b + 1], that take the draws in turn, so that two increments of one popular bin in a row
// do not wait for each other; both halves share one base address.

// L draws from the table, one for each half of a word.
void FillFromTable(ReplicateRandom& g, uint32_t L, const InverseTable& table, uint32_t* hist) {
  const InverseTable::Drawer t = table.drawer();
  g.EachWord(L / 2, [&](uint64_t x) {
    ++hist[2 * t.Draw(static_cast<uint32_t>(x))];
    ++hist[2 * t.Draw(static_cast<uint32_t>(x >> 32)) + 1];
  });
  if (L % 2) ++hist[2 * t.Draw(static_cast<uint32_t>(g.Next()))];
}

// Without random replacement every drawn locus adds one to its fixed bin (slot[l] = 2 x its bin).
// The draws are those of ResampleLoci with the same generator.
void FillFromLoci(ReplicateRandom& g, uint32_t L, uint32_t reject, const uint32_t* slot,
                  uint32_t* hist) {
  struct Sink {
    const uint32_t* slot;
    uint32_t* hist;
    void Two(uint32_t first, uint32_t second) {
      ++hist[slot[first]];
      ++hist[slot[second] + 1];
    }
    void One(uint32_t value) { ++hist[slot[value]]; }
  } sink{slot, hist};
  g.BelowEach(L, reject, L, sink);
}

}  // namespace

ReplicateRandom::ReplicateRandom(uint64_t seed) {
  for (auto& s : s_) s = SplitMix64(seed);
}

void ResampleLoci(const MatrixView& source, std::vector<uint8_t>& target, Random& rng) {
  ResampleWith(source, target, [&] { return static_cast<uint32_t>(rng.UniformInt(source.L)); });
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
  std::vector<uint32_t> locus_slot;   // without random replacement: 2 x the bin of each locus
  std::optional<InverseTable> table;  // with it: the distribution of a drawn locus's bin
  uint32_t lo = n, hi = 0;            // range of kept bins with presences that can occur
  auto note_bin = [&](uint32_t b) {
    if (b >= 1 && b < n) lo = std::min(lo, b), hi = std::max(hi, b);
  };
  if (!random_fill) {
    locus_slot.resize(L);
    for (uint32_t l = 0; l < L; ++l) {
      LocusCounts c = counts[l];
      if (s.replace_missing) {  // fixed replacement (p = 0 or 1) or nothing missing
        if (p == 1.0)
          c.c1 += c.c9;
        else
          c.c0 += c.c9;
        c.c9 = 0;
      }
      const uint32_t b = Monomorphic(c.c1, c.c0, c.c9) ? dropped : c.c1;
      locus_slot[l] = 2 * b;
      note_bin(b);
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
    table.emplace(w);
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
  const uint32_t reject = ReplicateRandom::RejectBelow(L);
  std::vector<uint32_t> halves(2 * bins), hist(bins);
  const uint32_t total = s.replicates;
  const uint32_t chunk = 1000;
  BootstrapResult r;
  long double sum = 0, sum_sq = 0;
  while (r.done < total) {
    const uint32_t end = std::min<uint64_t>(total, static_cast<uint64_t>(r.done) + chunk);
    for (; r.done < end; ++r.done) {
      std::fill(halves.begin(), halves.end(), 0);
      if (!random_fill)
        FillFromLoci(g, L, reject, locus_slot.data(), halves.data());
      else
        FillFromTable(g, L, *table, halves.data());
      for (uint32_t c = 0; c < bins; ++c) hist[c] = halves[2 * c] + halves[2 * c + 1];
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
