// The pair-count kernel for processors with AVX-512 and its 64-bit popcount (VPOPCNTQ): eight
// pairs per instruction, one individual's word broadcast against eight others'. Built with
// -mavx512f -mavx512vpopcntdq; run only when the processor reports both.
#include <immintrin.h>

#include "stats/pair_counts_tile.h"

namespace velk {
namespace {

typedef uint64_t Zmm __attribute__((vector_size(64)));

struct Avx512Isa {
  using Vec = Zmm;
  using Acc = Zmm;
  static constexpr unsigned kRows = kTileRows;
  static constexpr uint32_t kFlushEvery = 0;
  static Vec Load(const uint64_t* p) {
    return reinterpret_cast<Vec>(_mm512_load_si512(reinterpret_cast<const void*>(p)));
  }
  static Vec Broadcast(uint64_t s) { return Vec{s, s, s, s, s, s, s, s}; }
  static void Zero(Acc& a) { a = Acc{}; }
  static void Add(Acc& a, Vec v) {
    a += reinterpret_cast<Vec>(_mm512_popcnt_epi64(reinterpret_cast<__m512i>(v)));
  }
  static void Flush(Acc&) {}
  static void Store(const Acc& a, uint32_t* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm512_maskz_cvtepi64_epi32(0xFF, reinterpret_cast<__m512i>(a)));
  }
};

}  // namespace

void PairKernelAvx512(const PackedView& v, PairQuantities q, uint32_t row, uint32_t rows,
                      uint32_t g0, uint32_t g1, uint32_t* x, uint32_t* y, uint32_t stride) {
  Tile<Avx512Isa>(v, q, row, rows, g0, g1, x, y, stride);
}

}  // namespace velk
