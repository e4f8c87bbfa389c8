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
// The lanes that need more than that (n = 0, d = 0, the carry) are mended after a single test.
// Built with -mavx2 -mfma; run only when the processor reports both.
#include <immintrin.h>

#include "stats/quotients.h"

namespace velk {

bool QuotientsFmaSupported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

namespace {

// The forms' coefficients in every lane.
struct Forms {
  __m256d nx, ny, nc, dx, dy, dc;
  bool zero_by_zero;
  explicit Forms(const QuotientForm& f)
      : nx(_mm256_set1_pd(f.nx)),
        ny(_mm256_set1_pd(f.ny)),
        nc(_mm256_set1_pd(f.nc)),
        dx(_mm256_set1_pd(f.dx)),
        dy(_mm256_set1_pd(f.dy)),
        dc(_mm256_set1_pd(f.dc)),
        zero_by_zero(f.zero_by_zero) {}
};

// Four quotients as (significand, sign and exponent) pairs of 64-bit lanes.
struct Extended4 {
  __m256i significand, exponent;
};

inline Extended4 Quotients4(const Forms& f, __m128i x32, __m128i y32) {
  const __m256d x = _mm256_cvtepi32_pd(x32);
  const __m256d y = _mm256_cvtepi32_pd(y32);
  // Small integers: every product and sum here is exact.
  const __m256d n = _mm256_fmadd_pd(f.nx, x, _mm256_fmadd_pd(f.ny, y, f.nc));
  const __m256d d = _mm256_fmadd_pd(f.dx, x, _mm256_fmadd_pd(f.dy, y, f.dc));
  const __m256d r = _mm256_div_pd(_mm256_set1_pd(1.0), d);
  const __m256d q = _mm256_mul_pd(n, r);
  const __m256d e = _mm256_fnmadd_pd(q, d, n);  // n - q d, exact

  // q >= 0: its sign bit is clear.
  const __m256i qb = _mm256_castpd_si256(q);
  const __m256i unit =
      _mm256_add_epi64(_mm256_and_si256(qb, _mm256_set1_epi64x(0x7ff0000000000000)),
                       _mm256_set1_epi64x((1ll << 51) - (11ll << 52)));
  const __m256i low =
      _mm256_sub_epi64(_mm256_castpd_si256(_mm256_fmadd_pd(e, r, _mm256_castsi256_pd(unit))), unit);
  const __m256i high = _mm256_or_si256(_mm256_slli_epi64(qb, 11), _mm256_set1_epi64x(INT64_MIN));
  __m256i significand = _mm256_add_epi64(high, low);
  __m256i exponent = _mm256_add_epi64(_mm256_srli_epi64(qb, 52), _mm256_set1_epi64x(16383 - 1023));

  // The lanes that need more (all bits set where they do): n = 0, and the carry.
  const __m256i n_zero = _mm256_castpd_si256(_mm256_cmp_pd(n, _mm256_setzero_pd(), _CMP_EQ_OQ));
  const __m256i carried = _mm256_cmpeq_epi64(significand, _mm256_setzero_si256());
  if (__builtin_expect(
          !_mm256_testz_si256(_mm256_or_si256(n_zero, carried), _mm256_or_si256(n_zero, carried)),
          0)) {
    significand = _mm256_blendv_epi8(significand, _mm256_set1_epi64x(INT64_MIN), carried);
    exponent = _mm256_sub_epi64(exponent, carried);
    // n = 0: +0 (d > 0, or the guard); d = 0 otherwise: the default NaN.
    const __m256i nan =
        f.zero_by_zero ? _mm256_setzero_si256()
                       : _mm256_castpd_si256(_mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_EQ_OQ));
    significand =
        _mm256_or_si256(_mm256_andnot_si256(n_zero, significand),
                        _mm256_and_si256(nan, _mm256_set1_epi64x(INT64_C(-0x4000000000000000))));
    exponent = _mm256_or_si256(_mm256_andnot_si256(n_zero, exponent),
                               _mm256_and_si256(nan, _mm256_set1_epi64x(0xffff)));
  }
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
  const Forms f(form);
  uint32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128i xs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
    const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + k));
    Put4(Quotients4(f, xs, ys), to + k, stream);
  }
  if (k == count) return;
  // The last one to three: four made in a local buffer, the entries wanted copied out.
  alignas(16) uint32_t xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
  for (uint32_t c = k; c < count; ++c) xs[c - k] = x[c], ys[c - k] = y[c];
  alignas(64) long double entries[4];
  Put4(Quotients4(f, _mm_load_si128(reinterpret_cast<const __m128i*>(xs)),
                  _mm_load_si128(reinterpret_cast<const __m128i*>(ys))),
       entries, false);
  for (uint32_t c = k; c < count; ++c)
    Put(_mm_load_si128(reinterpret_cast<const __m128i*>(entries + (c - k))), to + c, stream);
}

}  // namespace velk
