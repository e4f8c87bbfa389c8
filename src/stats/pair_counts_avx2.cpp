// The pair-count kernel for processors with AVX2 but no vector popcount: eight pairs in two
// 256-bit halves, counted by nibble lookup (vpshufb) into byte sums that are widened (vpsadbw)
// every 31 words, before a byte could overflow. Built with -mavx2 -mpopcnt; run only when the
// processor reports AVX2.
#include <immintrin.h>

#include "stats/pair_counts_tile.h"

namespace velk {
namespace {

struct Ymm2 {
  __m256i lo, hi;
};
inline Ymm2 operator&(Ymm2 a, Ymm2 b) {
  return {_mm256_and_si256(a.lo, b.lo), _mm256_and_si256(a.hi, b.hi)};
}
inline Ymm2 operator|(Ymm2 a, Ymm2 b) {
  return {_mm256_or_si256(a.lo, b.lo), _mm256_or_si256(a.hi, b.hi)};
}
inline Ymm2 operator^(Ymm2 a, Ymm2 b) {
  return {_mm256_xor_si256(a.lo, b.lo), _mm256_xor_si256(a.hi, b.hi)};
}

// Per byte: the number of bits set, 0 ... 8.
inline __m256i BytePopcount(__m256i v) {
  const __m256i lookup = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                          2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low_nibbles = _mm256_set1_epi8(0x0f);
  const __m256i lo = _mm256_and_si256(v, low_nibbles);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibbles);
  return _mm256_add_epi8(_mm256_shuffle_epi8(lookup, lo), _mm256_shuffle_epi8(lookup, hi));
}

struct Avx2Isa {
  using Vec = Ymm2;
  struct Acc {
    __m256i bytes_lo, bytes_hi;  // at most 8 * 31 = 248 per byte between flushes
    __m256i sum_lo, sum_hi;      // 64-bit lanes
  };
  static constexpr unsigned kRows = 1;
  static constexpr uint32_t kFlushEvery = 31;
  static Vec Load(const uint64_t* p) {
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(p)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(p + 4))};
  }
  static Vec Broadcast(uint64_t s) {
    const __m256i b = _mm256_set1_epi64x(static_cast<long long>(s));
    return {b, b};
  }
  static void Zero(Acc& a) {
    a.bytes_lo = a.bytes_hi = a.sum_lo = a.sum_hi = _mm256_setzero_si256();
  }
  static void Add(Acc& a, Vec v) {
    a.bytes_lo = _mm256_add_epi8(a.bytes_lo, BytePopcount(v.lo));
    a.bytes_hi = _mm256_add_epi8(a.bytes_hi, BytePopcount(v.hi));
  }
  static void Flush(Acc& a) {
    const __m256i zero = _mm256_setzero_si256();
    a.sum_lo = _mm256_add_epi64(a.sum_lo, _mm256_sad_epu8(a.bytes_lo, zero));
    a.sum_hi = _mm256_add_epi64(a.sum_hi, _mm256_sad_epu8(a.bytes_hi, zero));
    a.bytes_lo = a.bytes_hi = zero;
  }
  static void Store(Acc a, uint32_t* out) {
    Flush(a);
    alignas(32) uint64_t lanes[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), a.sum_lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 4), a.sum_hi);
    for (unsigned k = 0; k < kLanes; ++k) out[k] = static_cast<uint32_t>(lanes[k]);
  }
};

}  // namespace

void PairKernelAvx2(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows, uint32_t g0,
                    uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride) {
  Tile<Avx2Isa>(v, q, row, rows, g0, g1, x, y, stride);
}

}  // namespace velk
