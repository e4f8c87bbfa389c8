// Replicates of a data matrix: loci resampled with replacement, the working copy without
// monomorphic loci, and Shannon's index bootstrapped over many such replicates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/matrix_view.h"
#include "util/random.h"
#include "util/reporter.h"

namespace velk {

// The generator of a replicate series: xoshiro256++, seeded from one draw of the program's
// generator, so a series is reproducible from the program's seed but costs about a nanosecond
// a draw (the program's mt19937_64 costs several, which 300000 x 1000 draws would feel).
class ReplicateRandom {
 public:
  explicit ReplicateRandom(uint64_t seed);
  uint64_t Next() { return Step(s_[0], s_[1], s_[2], s_[3]); }
  // The two halves of Next, low half first.
  uint32_t Next32() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    const uint64_t x = Next();
    spare_ = static_cast<uint32_t>(x >> 32);
    has_spare_ = true;
    return static_cast<uint32_t>(x);
  }
  // Uniform in [0, n), n >= 1, exactly (multiply-shift with Lemire's rejection).
  uint32_t Below(uint32_t n) { return Finish(static_cast<uint64_t>(Next32()) * n, n); }
  // f(word) for each of count successive words of Next, the state kept in locals meanwhile, out
  // of reach of f's stores.
  template <class F>
  void EachWord(uint32_t count, F f) {
    uint64_t s0 = s_[0], s1 = s_[1], s2 = s_[2], s3 = s_[3];
    for (uint32_t k = 0; k < count; ++k) f(Step(s0, s1, s2, s3));
    s_[0] = s0, s_[1] = s1, s_[2] = s2, s_[3] = s3;
  }
  // Below(n) rejects the half words whose product with n leaves a low half under this.
  static uint32_t RejectBelow(uint32_t n) { return static_cast<uint32_t>(-n) % n; }
  // count successive Below(n), exactly as count calls give them; reject = RejectBelow(n). Every
  // half word is either rejected or gives the next draw, so whole words whose two halves both
  // pass give two draws at once: sink.Two(first, second). Other draws go to sink.One(value).
  // The state stays in locals meanwhile, out of reach of the sink's stores.
  template <class Sink>
  void BelowEach(uint32_t n, uint32_t reject, uint32_t count, Sink& sink) {
    if (count && has_spare_) {
      has_spare_ = false;
      const uint64_t m = static_cast<uint64_t>(spare_) * n;
      if (static_cast<uint32_t>(m) >= reject) {
        sink.One(static_cast<uint32_t>(m >> 32));
        --count;
      }
    }
    uint64_t s0 = s_[0], s1 = s_[1], s2 = s_[2], s3 = s_[3];
    auto next = [&] { return Step(s0, s1, s2, s3); };
    while (count >= 4) {  // two words at a time, one test for all four halves
      const uint64_t x1 = next(), x2 = next();
      const uint64_t m[4] = {(x1 & 0xffffffffu) * n, (x1 >> 32) * n, (x2 & 0xffffffffu) * n,
                             (x2 >> 32) * n};
      const uint32_t low =
          std::min(std::min(static_cast<uint32_t>(m[0]), static_cast<uint32_t>(m[1])),
                   std::min(static_cast<uint32_t>(m[2]), static_cast<uint32_t>(m[3])));
      if (__builtin_expect(low >= reject, 1)) {
        sink.Two(static_cast<uint32_t>(m[0] >> 32), static_cast<uint32_t>(m[1] >> 32));
        sink.Two(static_cast<uint32_t>(m[2] >> 32), static_cast<uint32_t>(m[3] >> 32));
        count -= 4;
        continue;
      }
      for (const uint64_t v : m) {
        if (static_cast<uint32_t>(v) >= reject) sink.One(static_cast<uint32_t>(v >> 32)), --count;
      }
    }
    while (count >= 2) {
      const uint64_t x = next();
      const uint64_t m1 = (x & 0xffffffffu) * n, m2 = (x >> 32) * n;
      const bool pass1 = static_cast<uint32_t>(m1) >= reject;
      const bool pass2 = static_cast<uint32_t>(m2) >= reject;
      if (__builtin_expect(pass1 && pass2, 1)) {
        sink.Two(static_cast<uint32_t>(m1 >> 32), static_cast<uint32_t>(m2 >> 32));
        count -= 2;
        continue;
      }
      if (pass1) sink.One(static_cast<uint32_t>(m1 >> 32)), --count;
      if (pass2) sink.One(static_cast<uint32_t>(m2 >> 32)), --count;
    }
    while (count) {  // one draw left: its word's high half may be left over
      const uint64_t x = next();
      const uint64_t m1 = (x & 0xffffffffu) * n, m2 = (x >> 32) * n;
      if (static_cast<uint32_t>(m1) >= reject) {
        sink.One(static_cast<uint32_t>(m1 >> 32));
        spare_ = static_cast<uint32_t>(x >> 32);
        has_spare_ = true;
        count = 0;
      } else if (static_cast<uint32_t>(m2) >= reject) {
        sink.One(static_cast<uint32_t>(m2 >> 32));
        count = 0;
      }
    }
    s_[0] = s0, s_[1] = s1, s_[2] = s2, s_[3] = s3;
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static uint64_t Step(uint64_t& s0, uint64_t& s1, uint64_t& s2, uint64_t& s3) {
    const uint64_t result = Rotl(s0 + s3, 23) + s0;
    const uint64_t t = s1 << 17;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = Rotl(s3, 45);
    return result;
  }
  // The rest of Below after its first draw m = word * n: Lemire's rejection.
  uint32_t Finish(uint64_t m, uint32_t n) {
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
      const uint32_t threshold = static_cast<uint32_t>(-n) % n;
      while (low < threshold) {
        m = static_cast<uint64_t>(Next32()) * n;
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<uint32_t>(m >> 32);
  }
  uint64_t s_[4];
  uint32_t spare_ = 0;
  bool has_spare_ = false;
};

// Fills target (resized to n x L) with L loci drawn with replacement from source: target locus
// a = 1 ... L is a copy of source locus b, b uniform in 1 ... L. Individuals are never resampled.
void ResampleLoci(const MatrixView& source, std::vector<uint8_t>& target, Random& rng);
void ResampleLoci(const MatrixView& source, std::vector<uint8_t>& target, ReplicateRandom& rng);

// A matrix without its monomorphic loci (for presence or for absence), kept loci in order.
struct MonomorphicFreeCopy {
  std::vector<uint8_t> cells;
  uint32_t n = 0;
  uint32_t L = 0;        // loci kept
  uint32_t removed = 0;  // loci dropped
  MatrixView View() const { return {cells.data(), n, L}; }
};
// Reports "Data matrix error." and gives nothing when a locus's counts of 1, 0 and 9 do not add
// up to n (a cell with another code).
std::optional<MonomorphicFreeCopy> RemoveMonomorphicCopy(const MatrixView& m, Reporter& reporter);

struct BootstrapSettings {
  uint32_t replicates = 300000;    // SH
  bool replace_missing = true;     // RMD
  double presence_fraction = 0.5;  // MDRPresenceFraction
  int frequency_mode = 0;          // FrequenciesPerLocus
  long double factor = 1;          // LogBaseFactor of the chosen base
};

struct BootstrapResult {
  long double mean = 0;
  long double variance = 0;
  uint32_t done = 0;  // replicates computed (fewer than asked when cancelled)
  // Replicates left without any presence among their kept loci (no locus kept, or only loci
  // without presence): their frequencies are undefined in mode 0 and their index is taken as 0.
  uint32_t empty = 0;
  bool cancelled = false;
};

// One replicate as seen by the tests: loci kept, presences among them, index (chosen base).
struct ReplicateTrace {
  uint32_t kept = 0;
  uint64_t presences = 0;
  long double index = 0;
};

// Reports done replicates of total; returns false to stop the series.
using ProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

// Shannon's index over `replicates` replicates of m, each: loci resampled, missing cells
// replaced at random (replace_missing), monomorphic loci dropped, locus frequencies, index in
// the chosen base. Gives mean = S / SH and variance = (Q - SH mean^2) / (SH - 1) of the indexes
// (a rounding below zero reads 0). Fewer than 2 replicates: "BsShannon: Only single run selected
// performed" and nothing. A matrix without individuals or loci gives nothing (callers check).
//
// Cost: O(n L) once for the locus counts, then O(L) a replicate. A replicate depends only on
// the multiset of its drawn loci's counts after replacement: without random replacement each
// drawn locus's count is fixed, and the draws of loci are those of ResampleLoci with the same
// ReplicateRandom; with it, a drawn locus's presences are c1 + Binomial(c9, p), so every drawn
// locus is one draw from the mixture of those binomials over the loci, taken by inversion of
// one 32-bit word (each count's probability to 2^-32). The matrix is never copied.
std::optional<BootstrapResult> BootstrapShannon(const MatrixView& m, const BootstrapSettings& s,
                                                Random& rng, Reporter& reporter,
                                                const ProgressFn& progress = {},
                                                std::vector<ReplicateTrace>* trace = nullptr);

}  // namespace velk
