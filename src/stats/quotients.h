// Similarity quotients n / d of small integers, rounded as the x87 division rounds them into a
// long double, computed with vector instructions instead of one division each. Like the
// pair-count kernels this header stays free of the standard library's templates: the vector
// routine is compiled for its instruction set alone.
#pragma once

#include <cstdint>

namespace velk {

// The integer numerator and denominator of a variant as linear forms of the pair's two sums:
// n = nx x + ny y + nc, d = dx x + dy y + dc, with 0 <= n <= d < 2^26 for every pair.
// zero_by_zero: 0 / 0 gives +0 (the guarded Jaccard) instead of the x87's default NaN.
struct QuotientForm {
  int32_t nx = 0, ny = 0, nc = 0;
  int32_t dx = 0, dy = 0, dc = 0;
  bool zero_by_zero = false;
};

// to[k] = n / d for the sums x[k], y[k], k < count, exactly the long double quotient (its ten
// bytes; the six padding bytes of each entry are written as zeros). `to` is 16-byte aligned;
// with `stream` the entries are written around the caches, and the caller orders them (sfence)
// before it publishes them.
using QuotientWriter = void (*)(const QuotientForm& form, const uint32_t* x, const uint32_t* y,
                                uint32_t count, long double* to, bool stream);

// One writer per instruction set, each to be called only when its test says the processor has
// what it needs: AVX2 and FMA; AVX-512 (F and VL).
bool QuotientsFmaSupported();
void WriteQuotientsFma(const QuotientForm& form, const uint32_t* x, const uint32_t* y,
                       uint32_t count, long double* to, bool stream);
bool QuotientsAvx512Supported();
void WriteQuotientsAvx512(const QuotientForm& form, const uint32_t* x, const uint32_t* y,
                          uint32_t count, long double* to, bool stream);

}  // namespace velk
