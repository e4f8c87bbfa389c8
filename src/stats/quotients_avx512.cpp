// The quotients eight at a time, as in quotients_fma.cpp, with the reciprocal from the
// processor's 14-bit estimate and two Newton steps instead of a division (to within 1.2 * 2^-53,
// so q is within three units in its last place and the rest of that argument holds), and the
// entries written 64 bytes at a time where the row allows. The lanes that need more than the
// common path (n = 0, d = 0, a carry into the next binade) are mended after a single test.
// Built with -mavx512f -mavx512vl; run only when the processor reports both.
#include <immintrin.h>

#include <cstddef>

#include "stats/quotients.h"

namespace velk {

bool QuotientsAvx512Supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

namespace {

// The zero-masked forms of some operations, with every lane kept: GCC 12's plain forms start
// from an "undefined" register that its own warnings then report.
constexpr __mmask8 kAll = 0xff;

// Ratio: n = a x and d = n + y (a = 1 or 2), the standard and minimum forms, in integer lanes.
// Linear: any QuotientForm, in double lanes (small integers: every step is exact).
enum class Shape { Ratio, Linear };

struct Forms {
  __m128i shift;  // Ratio: a = 1 << shift
  __m512d nx, ny, nc, dx, dy, dc;
  bool zero_by_zero;
  explicit Forms(const QuotientForm& f)
      : shift(_mm_cvtsi32_si128(f.nx == 2 ? 1 : 0)),
        nx(_mm512_set1_pd(f.nx)),
        ny(_mm512_set1_pd(f.ny)),
        nc(_mm512_set1_pd(f.nc)),
        dx(_mm512_set1_pd(f.dx)),
        dy(_mm512_set1_pd(f.dy)),
        dc(_mm512_set1_pd(f.dc)),
        zero_by_zero(f.zero_by_zero) {}
  static bool IsRatio(const QuotientForm& f) {
    return (f.nx == 1 || f.nx == 2) && f.ny == 0 && f.nc == 0 && f.dx == f.nx && f.dy == 1 &&
           f.dc == 0;
  }
};

// Eight entries, 0-3 in `low` and 4-7 in `high`, each a significand and a sign-and-exponent
// word.
struct Entries8 {
  __m512i low, high;
};

template <Shape S>
inline Entries8 Quotients8(const Forms& f, __m256i x32, __m256i y32) {
  __m512d n, d;
  __mmask8 n_zero;
  if constexpr (S == Shape::Ratio) {
    const __m256i n32 = _mm256_sll_epi32(x32, f.shift);
    n = _mm512_maskz_cvtepu32_pd(kAll, n32);
    d = _mm512_maskz_cvtepu32_pd(kAll, _mm256_add_epi32(n32, y32));
    n_zero = _mm256_testn_epi32_mask(n32, n32);
  } else {
    const __m512d x = _mm512_maskz_cvtepu32_pd(kAll, x32);
    const __m512d y = _mm512_maskz_cvtepu32_pd(kAll, y32);
    n = _mm512_fmadd_pd(f.nx, x, _mm512_fmadd_pd(f.ny, y, f.nc));
    d = _mm512_fmadd_pd(f.dx, x, _mm512_fmadd_pd(f.dy, y, f.dc));
    n_zero = _mm512_cmp_pd_mask(n, _mm512_setzero_pd(), _CMP_EQ_OQ);
  }
  const __m512d one = _mm512_set1_pd(1.0);
  __m512d r = _mm512_maskz_rcp14_pd(kAll, d);
  r = _mm512_fmadd_pd(r, _mm512_fnmadd_pd(d, r, one), r);
  r = _mm512_fmadd_pd(r, _mm512_fnmadd_pd(d, r, one), r);
  const __m512d q = _mm512_mul_pd(n, r);
  const __m512d e = _mm512_fnmadd_pd(q, d, n);  // n - q d, exact

  // q >= 0: its sign bit is clear.
  const __m512i qb = _mm512_castpd_si512(q);
  const __m512i unit = _mm512_add_epi64(_mm512_and_si512(qb, _mm512_set1_epi64(0x7ff0000000000000)),
                                        _mm512_set1_epi64((1ll << 51) - (11ll << 52)));
  const __m512i low =
      _mm512_sub_epi64(_mm512_castpd_si512(_mm512_fmadd_pd(e, r, _mm512_castsi512_pd(unit))), unit);
  const __m512i high =
      _mm512_or_si512(_mm512_maskz_slli_epi64(kAll, qb, 11), _mm512_set1_epi64(INT64_MIN));
  __m512i significand = _mm512_add_epi64(high, low);
  __m512i exponent =
      _mm512_add_epi64(_mm512_maskz_srli_epi64(kAll, qb, 52), _mm512_set1_epi64(16383 - 1023));

  const __mmask8 carried = _mm512_testn_epi64_mask(significand, significand);
  if (__builtin_expect((carried | n_zero) != 0, 0)) {
    significand = _mm512_mask_mov_epi64(significand, carried, _mm512_set1_epi64(INT64_MIN));
    exponent = _mm512_mask_add_epi64(exponent, carried, exponent, _mm512_set1_epi64(1));
    // n = 0: +0 (d > 0, or the guard); d = 0 otherwise: the default NaN.
    const __mmask8 nan =
        f.zero_by_zero ? 0 : _mm512_cmp_pd_mask(d, _mm512_setzero_pd(), _CMP_EQ_OQ);
    const __mmask8 kept = static_cast<__mmask8>(~n_zero);
    significand = _mm512_mask_mov_epi64(_mm512_maskz_mov_epi64(kept, significand), nan,
                                        _mm512_set1_epi64(INT64_C(-0x4000000000000000)));
    exponent = _mm512_mask_mov_epi64(_mm512_maskz_mov_epi64(kept, exponent), nan,
                                     _mm512_set1_epi64(0xffff));
  }

  const __m512i first = _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11);
  const __m512i second = _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15);
  return {_mm512_permutex2var_epi64(significand, first, exponent),
          _mm512_permutex2var_epi64(significand, second, exponent)};
}

// Up to eight entries (count <= 8), one store each: the ends of a run share their lines with
// other runs.
template <Shape S>
inline void Partial(const Forms& f, const uint32_t* x, const uint32_t* y, uint32_t count,
                    long double* to, bool stream) {
  const __mmask8 lanes = static_cast<__mmask8>((1u << count) - 1);
  const Entries8 e =
      Quotients8<S>(f, _mm256_maskz_loadu_epi32(lanes, x), _mm256_maskz_loadu_epi32(lanes, y));
  alignas(64) __m128i entries[8];
  _mm512_store_si512(entries, e.low);
  _mm512_store_si512(entries + 4, e.high);
  for (uint32_t c = 0; c < count; ++c) {
    if (stream)
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + c), entries[c]);
    else
      _mm_store_si128(reinterpret_cast<__m128i*>(to + c), entries[c]);
  }
}

template <Shape S>
void Write(const Forms& f, const uint32_t* x, const uint32_t* y, uint32_t count, long double* to,
           bool stream) {
  // Entries one at a time up to a 64-byte boundary, then four to a store.
  uint32_t k = (4 - ((reinterpret_cast<uintptr_t>(to) >> 4) & 3)) & 3;
  if (k > count) k = count;
  if (k > 0) Partial<S>(f, x, y, k, to, stream);
  for (; k + 8 <= count; k += 8) {
    const Entries8 e = Quotients8<S>(f, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + k)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + k)));
    if (stream) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(to + k), e.low);
      _mm512_stream_si512(reinterpret_cast<__m512i*>(to + k + 4), e.high);
    } else {
      _mm512_store_si512(to + k, e.low);
      _mm512_store_si512(to + k + 4, e.high);
    }
  }
  if (k < count) Partial<S>(f, x + k, y + k, count - k, to + k, stream);
}

}  // namespace

void WriteQuotientsAvx512(const QuotientForm& form, const uint32_t* x, const uint32_t* y,
                          uint32_t count, long double* to, bool stream) {
  const Forms f(form);
  if (Forms::IsRatio(form))
    Write<Shape::Ratio>(f, x, y, count, to, stream);
  else
    Write<Shape::Linear>(f, x, y, count, to, stream);
}

}  // namespace velk
