// The pair pass's means in integer lanes. For a and b that are +0 or positive normal values,
// (a + b) / 2 in extended precision is the sum rounded to 64 significant bits (to nearest, ties
// to even) with the exponent one less; nothing here can underflow or overflow. With the larger
// exponent E first and d the difference:
//  - the smaller significand shifted right by d gives the part that adds to the larger one, and
//    shifted left by 64 - d the bits below its last place (the first of them is the rounding
//    bit, the others decide whether it is a tie). Past d = 64 the smaller value is less than a
//    quarter of the last place and the sum rounds to the larger value; the shifts then give 0.
//  - a carry out of 64 bits makes the sum's significand the 64 bits above its last one, which
//    becomes the rounding bit, and the exponent E + 1.
//  - rounding up from 2^64 - 1 gives 2^63 and one more to the exponent.
// Built with -mavx2; run only when the processor reports it.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "trees/upgma_pass.h"

namespace velk::upgma_pass {

bool Available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

namespace {

// Four extended values as lanes of significands and of sign-and-exponent words. The lanes hold
// the values 0, 2, 1, 3 in that order: what unpacking two pairs of 16-byte slots gives.
struct Quad {
  __m256i significand, exponent;
};
constexpr int kLane[4] = {0, 2, 1, 3};  // value -> lane

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Loads an entry of kBytes; a packed one without the bytes after it, which can lie on the next
// cache line.
template <size_t kBytes>
inline __m128i LoadEntry(const unsigned char* p) {
  if constexpr (kBytes == 16) {
    return Load(p);
  } else {
    uint16_t exponent;
    std::memcpy(&exponent, p + 8, 2);
    return _mm_insert_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), exponent, 4);
  }
}

// Asks for the cache lines of an entry of kBytes.
template <size_t kBytes>
inline void Prefetch(const unsigned char* p) {
  __builtin_prefetch(p, 1);
  if constexpr (kBytes != 16) __builtin_prefetch(p + kBytes - 1, 1);
}

// Stores an entry of kBytes (16: a long double with its padding, 10: a packed one).
template <size_t kBytes>
inline void Store(unsigned char* p, __m128i v) {
  if constexpr (kBytes == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    const auto exponent = static_cast<uint16_t>(_mm_extract_epi16(v, 4));
    std::memcpy(p + 8, &exponent, 2);
  }
}

inline Quad Split(__m128i v0, __m128i v1, __m128i v2, __m128i v3) {
  const __m256i v01 = _mm256_inserti128_si256(_mm256_castsi128_si256(v0), v1, 1);
  const __m256i v23 = _mm256_inserti128_si256(_mm256_castsi128_si256(v2), v3, 1);
  // The six bytes after the sign and exponent are padding, whatever was last there.
  return {_mm256_unpacklo_epi64(v01, v23),
          _mm256_and_si256(_mm256_unpackhi_epi64(v01, v23), _mm256_set1_epi64x(0xffff))};
}

// The inverse of Split; the padding comes out as zeros.
inline void Join(const Quad& v, __m128i out[4]) {
  const __m256i v01 = _mm256_unpacklo_epi64(v.significand, v.exponent);
  const __m256i v23 = _mm256_unpackhi_epi64(v.significand, v.exponent);
  out[0] = _mm256_castsi256_si128(v01);
  out[1] = _mm256_extracti128_si256(v01, 1);
  out[2] = _mm256_castsi256_si128(v23);
  out[3] = _mm256_extracti128_si256(v23, 1);
}

// Lanes whose values the means below take: +0, or positive with the integer bit set and an
// exponent from 2 to 0x7ffd (so that neither the halving nor the carry leaves the normal range).
inline __m256i InRange(const Quad& v) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i is_zero = _mm256_cmpeq_epi64(_mm256_or_si256(v.significand, v.exponent), zero);
  const __m256i integer_bit = _mm256_cmpgt_epi64(zero, v.significand);
  const __m256i above = _mm256_cmpgt_epi64(v.exponent, _mm256_set1_epi64x(1));
  const __m256i below = _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x7ffe), v.exponent);
  return _mm256_or_si256(is_zero, _mm256_and_si256(integer_bit, _mm256_and_si256(above, below)));
}

inline Quad Mean(const Quad& a, const Quad& b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i top = _mm256_set1_epi64x(INT64_MIN);
  const __m256i swap = _mm256_cmpgt_epi64(b.exponent, a.exponent);
  const __m256i large = _mm256_blendv_epi8(a.significand, b.significand, swap);
  const __m256i small = _mm256_blendv_epi8(b.significand, a.significand, swap);
  const __m256i exponent = _mm256_blendv_epi8(a.exponent, b.exponent, swap);
  const __m256i d = _mm256_sub_epi64(exponent, _mm256_blendv_epi8(b.exponent, a.exponent, swap));
  const __m256i high = _mm256_srlv_epi64(small, d);
  const __m256i low = _mm256_sllv_epi64(small, _mm256_sub_epi64(_mm256_set1_epi64x(64), d));
  const __m256i sum = _mm256_add_epi64(large, high);
  const __m256i carry =
      _mm256_cmpgt_epi64(_mm256_xor_si256(large, top), _mm256_xor_si256(sum, top));
  const __m256i kept =
      _mm256_blendv_epi8(sum, _mm256_or_si256(_mm256_srli_epi64(sum, 1), top), carry);
  // The rounding bit at the top of `first`, the bits after it in `rest`.
  const __m256i first = _mm256_blendv_epi8(low, _mm256_slli_epi64(sum, 63), carry);
  const __m256i rest = _mm256_blendv_epi8(_mm256_slli_epi64(low, 1), low, carry);
  const __m256i down = _mm256_and_si256(_mm256_cmpeq_epi64(rest, zero),
                                        _mm256_cmpeq_epi64(_mm256_and_si256(kept, one), zero));
  const __m256i up = _mm256_andnot_si256(down, _mm256_cmpgt_epi64(zero, first));
  __m256i rounded = _mm256_sub_epi64(kept, up);
  const __m256i wrap = _mm256_and_si256(_mm256_cmpeq_epi64(rounded, zero), up);
  rounded = _mm256_or_si256(rounded, _mm256_and_si256(wrap, top));
  // Halving takes one from the exponent; a carry and a rounding past 2^64 add one each (the
  // masks are -1). Two zeros give zero.
  __m256i e = _mm256_sub_epi64(_mm256_sub_epi64(_mm256_sub_epi64(exponent, one), carry), wrap);
  e = _mm256_andnot_si256(_mm256_cmpeq_epi64(exponent, zero), e);
  return {rounded, e};
}

// A 64-bit prefix that orders +0, positive values and +Inf as the numbers do, up to ties: the
// exponent, then the 48 significand bits after the integer bit.
inline __m256i Prefix(const Quad& v) {
  return _mm256_or_si256(_mm256_slli_epi64(v.exponent, 48),
                         _mm256_srli_epi64(_mm256_slli_epi64(v.significand, 1), 16));
}

template <size_t kBytes, bool kExact>
struct Walker {
  MeanWalk& w;
  // Measured ties: the smallest distance's words. Exact ties: the prefixes that may tie.
  __m256i tie_significand, tie_exponent;
  // The prefix of the row's minimum so far (exact ties: of the highest value that may come
  // within rounding of it).
  __m256i best_prefix;

  explicit Walker(MeanWalk& walk)
      : w(walk),
        tie_significand(_mm256_set1_epi64x(
            static_cast<long long>(kExact ? walk.tie_low : walk.tie_significand))),
        tie_exponent(
            _mm256_set1_epi64x(static_cast<long long>(kExact ? walk.tie_high : walk.tie_exponent))),
        best_prefix(_mm256_set1_epi64x(
            static_cast<long long>(kExact ? PrefixOf(walk.best_limit)
                                          : Prefix(walk.best_exponent, walk.best_significand)))) {}

  // The prefix of a value >= +0.
  static uint64_t PrefixOf(long double v) {
    uint64_t significand;
    uint16_t exponent;
    ReadParts(&v, significand, exponent);
    return Prefix(exponent, significand);
  }

  // Lanes whose value may tie with the smallest distance: equal to it, or with exact ties a
  // prefix in the range (two comparisons; prefixes of values in range are below 2^63).
  __m256i Tie(const Quad& v) const {
    if constexpr (kExact) {
      const __m256i p = Prefix(v);
      return _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi64(tie_significand, p),
                                                 _mm256_cmpgt_epi64(p, tie_exponent)),
                                 _mm256_set1_epi64x(-1));
    } else {
      return _mm256_and_si256(_mm256_cmpeq_epi64(v.significand, tie_significand),
                              _mm256_cmpeq_epi64(v.exponent, tie_exponent));
    }
  }

  // The group of up to four positions from q (before `end`); `entries(t, a, b)` gives the
  // entries of lo and hi with slot t. Returns false, having written nothing, when the group
  // holds a tie or a value outside the range.
  template <class Entries>
  bool Group(size_t q, size_t end, const Entries& entries) {
    // Written out for four, in registers: a short group repeats its last slot.
    const size_t last = std::min<size_t>(3, end - q - 1);
    const uint32_t* const s = w.slots + q;
    const uint32_t t[4] = {s[0], s[std::min<size_t>(1, last)], s[std::min<size_t>(2, last)],
                           s[last]};
    unsigned char *a0, *a1, *a2, *a3, *b0, *b1, *b2, *b3;
    entries(t[0], a0, b0);
    entries(t[1], a1, b1);
    entries(t[2], a2, b2);
    entries(t[3], a3, b3);
    const __m128i o0 = LoadEntry<kBytes>(b0), o1 = LoadEntry<kBytes>(b1),
                  o2 = LoadEntry<kBytes>(b2), o3 = LoadEntry<kBytes>(b3);
    const Quad a = Split(LoadEntry<kBytes>(a0), LoadEntry<kBytes>(a1), LoadEntry<kBytes>(a2),
                         LoadEntry<kBytes>(a3));
    const Quad b = Split(o0, o1, o2, o3);
    const __m256i tie = _mm256_or_si256(Tie(a), Tie(b));
    const __m256i take = _mm256_andnot_si256(tie, _mm256_and_si256(InRange(a), InRange(b)));
    if (_mm256_movemask_pd(_mm256_castsi256_pd(take)) != 0xf) [[unlikely]]
      return false;
    const Quad v = Mean(a, b);
    __m128i out[4];
    Join(v, out);
    // A short group's repeated slot gets the same bytes again.
    Store<kBytes>(w.saved + t[0] * kBytes, o0);
    Store<kBytes>(b0, out[0]);
    Store<kBytes>(w.saved + t[1] * kBytes, o1);
    Store<kBytes>(b1, out[1]);
    Store<kBytes>(w.saved + t[2] * kBytes, o2);
    Store<kBytes>(b2, out[2]);
    Store<kBytes>(w.saved + t[3] * kBytes, o3);
    Store<kBytes>(b3, out[3]);
    // Most values lie above the row's minimum so far (with exact ties, above the limit of its
    // candidates): their prefixes say so.
    const int above =
        _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(Prefix(v), best_prefix)));
    if (above != 0xf) [[unlikely]]
      Minimum(out, t, last + 1);
    return true;
  }

  // The new row's minimum over the group's values, in order; equal values keep the first in
  // matrix order (the smaller identifier).
  void Minimum(const __m128i out[4], const uint32_t t[4], size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const auto significand = static_cast<uint64_t>(_mm_cvtsi128_si64(out[i]));
      const auto exponent = static_cast<uint16_t>(_mm_extract_epi16(out[i], 4));
      if constexpr (kExact) {
        // As the plain walk: every value up to the limit is a candidate, and the first of the
        // smallest long doubles sets the limit.
        long double v = 0, best = 0;
        WriteParts(&v, significand, exponent);
        if (!(v <= w.best_limit)) continue;
        w.near[w.near_count++] = t[i];
        WriteParts(&best, w.best_significand, w.best_exponent);
        if (v < best || (v == best && w.best_slot != 0 && w.ids[t[i]] < w.ids[w.best_slot])) {
          w.best_significand = significand;
          w.best_exponent = exponent;
          w.best_slot = t[i];
          w.best_limit = BestLimit(v, w.tolerance);
        }
        continue;
      }
      const OrderKey key = Key(exponent, significand);
      const OrderKey best = Key(w.best_exponent, w.best_significand);
      if (key < best || (key == best && w.best_slot != 0 && w.ids[t[i]] < w.ids[w.best_slot])) {
        w.best_significand = significand;
        w.best_exponent = exponent;
        w.best_slot = t[i];
      }
    }
    best_prefix = _mm256_set1_epi64x(static_cast<long long>(
        kExact ? PrefixOf(w.best_limit) : Prefix(w.best_exponent, w.best_significand)));
  }
};

template <size_t kBytes, bool kExact>
size_t WalkEntries(MeanWalk& walk, size_t from) {
  Walker<kBytes, kExact> walker(walk);
  unsigned char* const tri = walk.triangle;
  const uint32_t* const sl = walk.slots;
  const size_t m = walk.count;
  const uint32_t lo = walk.lo, hi = walk.hi;
  // Entry b of row a (b < a, both from 1).
  const auto at = [tri](size_t row, uint32_t b) { return tri + (row + b - 1) * kBytes; };
  const size_t row_lo = Row(lo), row_hi = Row(hi);
  // Below both members: both entries in the members' rows.
  size_t q = from;
  for (const size_t end = std::min(walk.end, walk.qlo); q < end; q += 4) {
    const auto entries = [&](uint32_t t, unsigned char*& a, unsigned char*& b) {
      a = at(row_lo, t);
      b = at(row_hi, t);
    };
    if (!walker.Group(q, end, entries)) return q;
  }
  // Between them: lo's entry down its column, one a row.
  q = std::max(from, walk.qlo + 1);
  for (const size_t end = std::min(walk.end, walk.qhi); q < end; q += 4) {
    for (size_t i = q + kAhead; i < std::min(q + kAhead + 4, m); ++i)
      Prefetch<kBytes>(at(Row(sl[i]), lo));
    const auto entries = [&](uint32_t t, unsigned char*& a, unsigned char*& b) {
      a = at(Row(t), lo);
      b = at(row_hi, t);
    };
    if (!walker.Group(q, end, entries)) return q;
  }
  // Above both: two entries in each later row.
  q = std::max(from, walk.qhi + 1);
  for (const size_t end = walk.end; q < end; q += 4) {
    for (size_t i = q + kAhead; i < std::min(q + kAhead + 4, m); ++i) {
      const size_t row = Row(sl[i]);
      Prefetch<kBytes>(at(row, lo));
      Prefetch<kBytes>(at(row, hi));
    }
    const auto entries = [&](uint32_t t, unsigned char*& a, unsigned char*& b) {
      const size_t row = Row(t);
      a = at(row, lo);
      b = at(row, hi);
    };
    if (!walker.Group(q, end, entries)) return q;
  }
  return walk.end;
}

}  // namespace

size_t Walk(MeanWalk& walk, size_t from) {
  if (walk.exact)
    return walk.packed ? WalkEntries<10, true>(walk, from) : WalkEntries<16, true>(walk, from);
  return walk.packed ? WalkEntries<10, false>(walk, from) : WalkEntries<16, false>(walk, from);
}

void Means(const long double* a, const long double* b, long double* out, bool* done, size_t count) {
  for (size_t k = 0; k < count; k += 4) {
    const size_t n = std::min<size_t>(4, count - k);
    const auto at = [&](const long double* v, size_t i) {
      return Load(v + k + std::min(i, n - 1));
    };
    const Quad qa = Split(at(a, 0), at(a, 1), at(a, 2), at(a, 3));
    const Quad qb = Split(at(b, 0), at(b, 1), at(b, 2), at(b, 3));
    const int take =
        _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_and_si256(InRange(qa), InRange(qb))));
    __m128i v[4];
    Join(Mean(qa, qb), v);
    for (size_t i = 0; i < n; ++i) {
      done[k + i] = ((take >> kLane[i]) & 1) != 0;
      if (done[k + i]) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + i), v[i]);
    }
  }
}

}  // namespace velk::upgma_pass
