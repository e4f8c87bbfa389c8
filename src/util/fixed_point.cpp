#include "util/fixed_point.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace velk {

namespace {

using u128 = unsigned __int128;

constexpr uint64_t kPow10[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Significand * 10^k * 2^-shift rounded to the nearest integer, an exact half to even (the
// rounding printf does in the default mode).
inline u128 ScaleRound(u128 significand, int k, int shift) {
  const u128 p = significand * kPow10[k];
  if (shift == 0) return p;
  const u128 q = p >> shift;
  const u128 r = p & ((u128(1) << shift) - 1);
  const u128 half = u128(1) << (shift - 1);
  return q + ((r > half || (r == half && (q & 1))) ? 1 : 0);
}

// Writes the `count` lowest decimal digits of v, leading zeros kept, ending at end.
inline char* DigitsBackward(char* end, uint64_t v, int count) {
  while (count >= 2) {
    const unsigned pair = static_cast<unsigned>(v % 100);
    v /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
    count -= 2;
  }
  if (count == 1) *--end = static_cast<char>('0' + v % 10);
  return end;
}

// Writes all digits of v (at least one), ending at end.
inline char* IntegerBackward(char* end, u128 v) {
  while (v > UINT64_MAX) {
    const uint64_t low = static_cast<uint64_t>(v % kPow10[19]);
    v /= kPow10[19];
    end = DigitsBackward(end, low, 19);
  }
  uint64_t w = static_cast<uint64_t>(v);
  while (w >= 100) {
    const unsigned pair = static_cast<unsigned>(w % 100);
    w /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
  }
  if (w >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * w, 2);
  } else {
    *--end = static_cast<char>('0' + w);
  }
  return end;
}

// The number right-aligned in the field: copies [begin, end) behind the padding into out.
inline char* Place(char* out, const char* begin, const char* end, int width) {
  const size_t len = static_cast<size_t>(end - begin);
  if (static_cast<size_t>(width) > len) {
    std::memset(out, ' ', width - len);
    out += width - len;
  }
  std::memcpy(out, begin, len);
  return out + len;
}

// The number of decimals is a constant here, so the divisions by powers of ten become
// multiplications.
template <int decimals>
char* Fixed(char* out, long double x, int width) {
  // The x87 layout: a 64-bit significand with its integer bit, then sign and 15-bit exponent.
  uint64_t m;
  uint16_t se;
  std::memcpy(&m, &x, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
  const bool negative = (se & 0x8000) != 0;
  const int e = se & 0x7fff;

  char buf[64];
  char* const end = buf + sizeof buf;
  if (e == 0x7fff) {
    if ((m >> 63) == 0) return nullptr;  // pseudo-infinities and pseudo-NaNs
    if ((m << 1) != 0) return Place(out, "Nan", "Nan" + 3, width);
    return Place(out, negative ? "-Inf" : "+Inf", (negative ? "-Inf" : "+Inf") + 4, width);
  }
  const int exponent = e - 16383 - 63;  // x = m * 2^exponent
  if (exponent > 0) return nullptr;
  if (e != 0 && (m >> 63) == 0) return nullptr;  // unnormal encodings: leave them to printf

  u128 units;  // |x| * 10^decimals, rounded as the printf form rounds
  if (e == 0 || exponent < -127) {
    // Below 2^-64 every digit up to the 18th decimal is 0, also one place further: no tie.
    units = 0;
  } else {
    const int shift = -exponent;
    const u128 scale = kPow10[decimals + 1];
    // One more decimal first: an exact tie at `decimals` shows there as a last digit 5. The
    // printf form then also asks whether that longer text reads back as x; when it does, it
    // moves x one step away from zero before rounding, so the same question is asked here in
    // integers: is the decimal within half a step of x, an exact half going to the even
    // significand? (Below a power of two the step is half as large, but a power of two under
    // 2^64 is an integer or lies further than that from every shorter decimal.)
    const u128 t = ScaleRound(m, decimals + 1, shift);
    const u128 p = u128(m) * scale;
    const u128 back = t << shift;
    const u128 twice = (back >= p ? back - p : p - back) * 2;
    const bool reads_back = twice < scale || (twice == scale && (m & 1) == 0);
    const bool nudge = reads_back && static_cast<uint64_t>(t % 10) == 5;
    units = ScaleRound(u128(m) + (nudge ? 1 : 0), decimals, shift);
  }

  char* begin = end;
  const u128 unit = kPow10[decimals];
  u128 whole;
  if (units <= UINT64_MAX) {
    const uint64_t u = static_cast<uint64_t>(units);
    whole = u / kPow10[decimals];
    if (decimals > 0) {
      begin = DigitsBackward(begin, u % kPow10[decimals], decimals);
      *--begin = '.';
    }
  } else {
    whole = units / unit;
    if (decimals > 0) {
      begin = DigitsBackward(begin, static_cast<uint64_t>(units % unit), decimals);
      *--begin = '.';
    }
  }
  begin = IntegerBackward(begin, whole);
  if (negative) *--begin = '-';
  return Place(out, begin, end, width);
}

using FixedFn = char* (*)(char*, long double, int);

template <int... d>
constexpr std::array<FixedFn, sizeof...(d)> MakeTable(std::integer_sequence<int, d...>) {
  return {&Fixed<d>...};
}

constexpr auto kFixedFns = MakeTable(std::make_integer_sequence<int, 18>{});

}  // namespace

char* FormatFixed(char* out, long double x, int width, int decimals) {
  if (width < 0 || width > 48 || decimals < 0 || decimals > 17) return nullptr;
  return kFixedFns[decimals](out, x, width);
}

}  // namespace velk
