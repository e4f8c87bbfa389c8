// The quotients four at a time in double precision, made exact. For integers n <= d < 2^26:
//  - r = 1 / d rounded; q = n r rounded is within two units in the last place of n / d.
//  - e = n - q d is an integer multiple of ulp(q) below 2^53 of them, so the fused multiply-add
//    gives it exactly; l = e r is the rest of the quotient to a relative 2^-52.
//  - n / d = q + l to within 2^-100 of n / d, 2^-37 of a unit of the 64-bit significand. Unless
//    n / d is a dyadic fraction (then it has at most 26 significant bits and nothing is rounded),
//    it lies at least 1 / 2d of such a unit from any rounding midpoint: q + l rounds as n / d.
//  - The 64-bit significand is q's 53 bits followed by l rounded to units of 2^(E - 63), where
//    E is q's exponent: adding 1.5 * 2^(E - 11), whose last place is that unit, to e r in one
//    fused step rounds l there.
//  - q and n / d lie in the same binade, except when n / d is a power of two and q falls just
//    below it: the significand then comes to exactly 2^64 (0 in 64 bits), and is 2^63 with
//    the exponent one up. (A q at or above a power of two with n / d below it cannot occur:
//    n / d is then at least a relative 2^-26 below.)
// Built with -mavx2 -mfma; run only when the processor reports both.
#include <immintrin.h>

#include "stats/quotients.h"

namespace velk {

bool QuotientsFmaSupported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

namespace {

// Four quotients as (significand, sign and exponent) pairs of 64-bit lanes.
struct Extended4 {
  __m256i significand, exponent;
};

inline __m128i Linear(__m128i x, __m128i y, int32_t cx, int32_t cy, int32_t c) {
  return _mm_add_epi32(
      _mm_add_epi32(_mm_mullo_epi32(x, _mm_set1_epi32(cx)), _mm_mullo_epi32(y, _mm_set1_epi32(cy))),
      _mm_set1_epi32(c));
}

inline Extended4 Quotients4(const QuotientForm& f, __m128i x, __m128i y) {
  const __m128i n32 = Linear(x, y, f.nx, f.ny, f.nc);
  const __m128i d32 = Linear(x, y, f.dx, f.dy, f.dc);
  const __m256d n = _mm256_cvtepi32_pd(n32);
  const __m256d d = _mm256_cvtepi32_pd(d32);
  const __m256d r = _mm256_div_pd(_mm256_set1_pd(1.0), d);
  const __m256d q = _mm256_mul_pd(n, r);
  const __m256d e = _mm256_fnmadd_pd(q, d, n);  // n - q d, exact

  const __m256i qb = _mm256_castpd_si256(q);
  const __m256i exponent_bits = _mm256_and_si256(qb, _mm256_set1_epi64x(0x7ff0000000000000));
  const __m256i unit =
      _mm256_add_epi64(_mm256_sub_epi64(exponent_bits, _mm256_set1_epi64x(11ll << 52)),
                       _mm256_set1_epi64x(1ll << 51));
  const __m256i low =
      _mm256_sub_epi64(_mm256_castpd_si256(_mm256_fmadd_pd(e, r, _mm256_castsi256_pd(unit))), unit);
  const __m256i high = _mm256_slli_epi64(
      _mm256_or_si256(_mm256_and_si256(qb, _mm256_set1_epi64x(0x000fffffffffffff)),
                      _mm256_set1_epi64x(1ll << 52)),
      11);
  __m256i significand = _mm256_add_epi64(high, low);
  __m256i exponent =
      _mm256_add_epi64(_mm256_srli_epi64(exponent_bits, 52), _mm256_set1_epi64x(16383 - 1023));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i carried = _mm256_cmpeq_epi64(significand, zero);
  significand = _mm256_blendv_epi8(significand, _mm256_set1_epi64x(INT64_MIN), carried);
  exponent = _mm256_sub_epi64(exponent, carried);

  // n = 0: +0 (d > 0, or the guard); d = 0 otherwise: the default NaN.
  const __m256i n_zero = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(n32, _mm_setzero_si128()));
  __m256i d_zero = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(d32, _mm_setzero_si128()));
  if (f.zero_by_zero) d_zero = _mm256_andnot_si256(n_zero, d_zero);
  const __m256i cleared = _mm256_or_si256(n_zero, d_zero);
  significand = _mm256_andnot_si256(cleared, significand);
  exponent = _mm256_andnot_si256(cleared, exponent);
  significand = _mm256_or_si256(
      significand, _mm256_and_si256(d_zero, _mm256_set1_epi64x(INT64_C(-0x4000000000000000))));
  exponent = _mm256_or_si256(exponent, _mm256_and_si256(d_zero, _mm256_set1_epi64x(0xffff)));
  return {significand, exponent};
}

inline void Put(__m128i entry, long double* to, bool stream) {
  if (stream)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), entry);
  else
    _mm_store_si128(reinterpret_cast<__m128i*>(to), entry);
}

inline void Put4(const Extended4& q, long double* to, bool stream) {
  const __m256i a = _mm256_unpacklo_epi64(q.significand, q.exponent);  // entries 0, 2
  const __m256i b = _mm256_unpackhi_epi64(q.significand, q.exponent);  // entries 1, 3
  Put(_mm256_castsi256_si128(a), to, stream);
  Put(_mm256_castsi256_si128(b), to + 1, stream);
  Put(_mm256_extracti128_si256(a, 1), to + 2, stream);
  Put(_mm256_extracti128_si256(b, 1), to + 3, stream);
}

}  // namespace

void WriteQuotientsFma(const QuotientForm& form, const uint32_t* x, const uint32_t* y,
                       uint32_t count, long double* to, bool stream) {
  uint32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128i xs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
    const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + k));
    Put4(Quotients4(form, xs, ys), to + k, stream);
  }
  if (k == count) return;
  alignas(16) uint32_t xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
  for (uint32_t c = k; c < count; ++c) xs[c - k] = x[c], ys[c - k] = y[c];
  const Extended4 q = Quotients4(form, _mm_load_si128(reinterpret_cast<const __m128i*>(xs)),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(ys)));
  alignas(32) uint64_t s[4], e[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(s), q.significand);
  _mm256_store_si256(reinterpret_cast<__m256i*>(e), q.exponent);
  for (uint32_t c = k; c < count; ++c)
    Put(_mm_set_epi64x(static_cast<long long>(e[c - k]), static_cast<long long>(s[c - k])), to + c,
        stream);
}

}  // namespace velk
