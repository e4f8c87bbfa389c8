#include "stats/popgen/mantel.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "stats/resample.h"
#include "util/threads.h"

namespace velk {

namespace {

constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
// Two r values this close count as equal (the same pairing summed in another order).
constexpr long double kTieTolerance = 1e-11L;
constexpr uint32_t kChunk = 32;    // permutations handed out at a time, sharing reads of y
constexpr uint32_t kRowBlock = 8;  // rows of y read by every permutation of a chunk in turn

uint64_t Mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// sum over j < i of a[j] * row[p[j]]: one row of the permuted product.
using RowKernel = double (*)(const float* a, const float* row, const uint32_t* p, uint32_t i);

double RowGeneric(const float* a, const float* row, const uint32_t* p, uint32_t i) {
  float s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  uint32_t j = 0;
  for (; j + 8 <= i; j += 8)
    for (uint32_t l = 0; l < 8; ++l) s[l] += a[j + l] * row[p[j + l]];
  for (; j < i; ++j) s[0] += a[j] * row[p[j]];
  return (static_cast<double>(s[0]) + s[1] + s[2] + s[3]) +
         (static_cast<double>(s[4]) + s[5] + s[6] + s[7]);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) double RowAvx2(const float* a, const float* row,
                                                   const uint32_t* p, uint32_t i) {
  __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
  uint32_t j = 0;
  for (; j + 16 <= i; j += 16) {
    const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
    const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j + 8));
    s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + j), _mm256_i32gather_ps(row, i0, 4), s0);
    s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + j + 8), _mm256_i32gather_ps(row, i1, 4), s1);
  }
  float lanes[8];
  _mm256_storeu_ps(lanes, _mm256_add_ps(s0, s1));
  double sum = 0;
  for (float x : lanes) sum += x;
  for (; j < i; ++j) sum += static_cast<double>(a[j] * row[p[j]]);
  return sum;
}

// A gather with every lane on and a defined starting value (GCC 12's plain gather warns that its
// own undefined one may be used).
__attribute__((target("avx512f"))) inline __m512 Gather16(__m512i index, const float* row) {
  return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), static_cast<__mmask16>(0xffff), index, row,
                                  4);
}

__attribute__((target("avx512f"))) double RowAvx512(const float* a, const float* row,
                                                    const uint32_t* p, uint32_t i) {
  __m512 s0 = _mm512_setzero_ps(), s1 = _mm512_setzero_ps();
  uint32_t j = 0;
  for (; j + 32 <= i; j += 32) {
    const __m512i i0 = _mm512_loadu_si512(p + j);
    const __m512i i1 = _mm512_loadu_si512(p + j + 16);
    s0 = _mm512_fmadd_ps(_mm512_loadu_ps(a + j), Gather16(i0, row), s0);
    s1 = _mm512_fmadd_ps(_mm512_loadu_ps(a + j + 16), Gather16(i1, row), s1);
  }
  if (j + 16 <= i) {
    const __m512i i0 = _mm512_loadu_si512(p + j);
    s0 = _mm512_fmadd_ps(_mm512_loadu_ps(a + j), Gather16(i0, row), s0);
    j += 16;
  }
  if (j < i) {
    const __mmask16 m = static_cast<__mmask16>((1u << (i - j)) - 1);
    const __m512i i0 = _mm512_maskz_loadu_epi32(m, p + j);
    const __m512 g = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), m, i0, row, 4);
    s1 = _mm512_fmadd_ps(_mm512_maskz_loadu_ps(m, a + j), g, s1);
  }
  // Through memory: GCC 12's _mm512_reduce_add_ps trips its own uninitialised-value warning.
  float lanes[16];
  _mm512_storeu_ps(lanes, _mm512_add_ps(s0, s1));
  double sum = 0;
  for (float x : lanes) sum += x;
  return sum;
}
#endif

RowKernel BestRowKernel() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return RowAvx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return RowAvx2;
#endif
  return RowGeneric;
}

struct Moments {
  long double mean = 0, ss = 0;  // mean and sum of squared deviations
};

Moments MomentsOf(const PairTriangle& m) {
  Moments r;
  if (m.v.empty()) return r;
  long double s = 0;
  for (long double x : m.v) s += x;
  r.mean = s / m.v.size();
  for (long double x : m.v) r.ss += (x - r.mean) * (x - r.mean);
  return r;
}

// r of x(i, j) with y(p[i], p[j]) in extended precision (p empty: the identity).
long double ExactR(const PairTriangle& x, const PairTriangle& y, const Moments& mx,
                   const Moments& my, const std::vector<uint32_t>& p) {
  long double sxy = 0;
  for (uint32_t i = 1; i < x.n; ++i) {
    const long double* row = x.v.data() + PairTriangle::Index(i, 0);
    for (uint32_t j = 0; j < i; ++j) {
      const long double yv = p.empty() ? y.v[PairTriangle::Index(i, j)] : y.At(p[i], p[j]);
      sxy += (row[j] - mx.mean) * (yv - my.mean);
    }
  }
  return sxy / std::sqrt(mx.ss * my.ss);
}

}  // namespace

long double PairCorrelation(const PairTriangle& x, const PairTriangle& y) {
  const Moments mx = MomentsOf(x), my = MomentsOf(y);
  if (x.v.empty() || mx.ss == 0 || my.ss == 0) return kNan;
  return ExactR(x, y, mx, my, {});
}

PairLine PairRegression(const PairTriangle& x, const PairTriangle& y) {
  const Moments mx = MomentsOf(x), my = MomentsOf(y);
  PairLine line;
  if (mx.ss == 0) {
    line.intercept = my.mean;
    return line;
  }
  long double sxy = 0;
  for (size_t k = 0; k < x.v.size(); ++k) sxy += (x.v[k] - mx.mean) * (y.v[k] - my.mean);
  line.slope = sxy / mx.ss;
  line.intercept = my.mean - line.slope * mx.mean;
  return line;
}

void MantelPermutation(uint32_t n, uint64_t seed, uint32_t k, std::vector<uint32_t>& p) {
  ReplicateRandom rng(Mix64(seed ^ Mix64(0x6d616e74656c0000ULL | k)));
  p.resize(n);
  for (uint32_t i = 0; i < n; ++i) p[i] = i;
  for (uint32_t i = n; i > 1; --i) std::swap(p[i - 1], p[rng.Below(i)]);
}

MantelResult RunMantel(const PairTriangle& x, const PairTriangle& y, const MantelOptions& options,
                       const MantelProgressFn& progress) {
  MantelResult result;
  const Moments mx = MomentsOf(x), my = MomentsOf(y);
  const uint32_t n = x.n;
  result.r = PairCorrelation(x, y);
  result.p_greater = result.p_two_sided = kNan;
  const uint32_t perms = options.permutations;
  result.permutations = perms;
  if (perms == 0 || std::isnan(result.r)) return result;

  // Both standardised once (centred, unit sum of squares), so a permutation's sum of products is
  // its r: x as its triangle, y as a full square whose rows are read by p[i].
  const long double sx = std::sqrt(mx.ss), sy = std::sqrt(my.ss);
  std::vector<float> a(x.v.size());
  for (size_t k = 0; k < a.size(); ++k) a[k] = static_cast<float>((x.v[k] - mx.mean) / sx);
  std::vector<float> b(static_cast<size_t>(n) * n);
  for (uint32_t i = 0; i < n; ++i) {
    b[static_cast<size_t>(i) * n + i] = 0;
    for (uint32_t j = 0; j < i; ++j) {
      const float v = static_cast<float>((y.v[PairTriangle::Index(i, j)] - my.mean) / sy);
      b[static_cast<size_t>(i) * n + j] = v;
      b[static_cast<size_t>(j) * n + i] = v;
    }
  }
  // Each product is off by a few units in the last place of a float, each lane of a row adds up
  // to n / 8 of them, and the products' magnitudes sum to at most 1 (Cauchy-Schwarz): beyond
  // this bound from the observed r the float sum decides; within it, the exact sum does.
  const double bound = (static_cast<double>(n) / 8 + 16) * 4 * std::ldexp(1.0, -24);
  const RowKernel kernel = BestRowKernel();
  const long double r_obs = result.r;
  const double r_obs_d = static_cast<double>(r_obs);

  const uint64_t chunks = (perms + kChunk - 1) / kChunk;
  std::atomic<uint64_t> next{0}, done{0}, greater{0}, two_sided{0};
  std::atomic<bool> stop{false};
  unsigned threads = options.threads ? options.threads : AvailableThreads();
  threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(chunks)));
  uint64_t reported = 0;
  RunShares(threads, [&](unsigned h) {
    WorkerScope scope;
    std::vector<std::vector<uint32_t>> p(kChunk), q(kChunk, std::vector<uint32_t>(n));
    double sums[kChunk];
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const uint64_t c = next.fetch_add(1);
      if (c >= chunks) return;
      const uint32_t k0 = static_cast<uint32_t>(c * kChunk);
      const uint32_t k1 = std::min(perms, k0 + kChunk);
      const uint32_t m_count = k1 - k0;
      for (uint32_t m = 0; m < m_count; ++m) {
        MantelPermutation(n, options.seed, k0 + m, p[m]);
        for (uint32_t i = 0; i < n; ++i) q[m][p[m][i]] = i;
        sums[m] = 0;
      }
      // The rows of y in blocks small enough to stay in the core's cache while every permutation
      // of the chunk reads them: row r of y meets row q[r] of x.
      for (uint32_t r0 = 0; r0 < n; r0 += kRowBlock) {
        const uint32_t r1 = std::min(n, r0 + kRowBlock);
        for (uint32_t m = 0; m < m_count; ++m) {
          double s = 0;
          for (uint32_t r = r0; r < r1; ++r) {
            const uint32_t i = q[m][r];
            if (i > 0)
              s += kernel(a.data() + PairTriangle::Index(i, 0),
                          b.data() + static_cast<size_t>(r) * n, p[m].data(), i);
          }
          sums[m] += s;
        }
      }
      uint64_t g = 0, t = 0;
      for (uint32_t m = 0; m < m_count; ++m) {
        const double s = sums[m];
        const bool near_greater = std::fabs(s - r_obs_d) <= bound;
        const bool near_abs = std::fabs(std::fabs(s) - std::fabs(r_obs_d)) <= bound;
        long double exact = s;
        if (near_greater || near_abs) exact = ExactR(x, y, mx, my, p[m]);
        g += near_greater ? exact >= r_obs - kTieTolerance : s > r_obs_d;
        t += near_abs ? std::fabs(exact) >= std::fabs(r_obs) - kTieTolerance
                      : std::fabs(s) > std::fabs(r_obs_d);
      }
      greater += g;
      two_sided += t;
      const uint64_t now = done.fetch_add(k1 - k0) + (k1 - k0);
      if (h == 0 && progress && now * 1000 / perms != reported) {
        reported = now * 1000 / perms;
        if (!progress(now, perms)) stop = true;
      }
    }
  });
  result.done = done.load();
  if (stop.load() || (progress && !progress(perms, perms))) {
    result.cancelled = true;
    return result;
  }
  result.p_greater = static_cast<long double>(greater.load() + 1) / (perms + 1);
  result.p_two_sided = static_cast<long double>(two_sided.load() + 1) / (perms + 1);
  return result;
}

}  // namespace velk
