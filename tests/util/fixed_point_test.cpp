// The integer fixed-point form against the printf form it replaces: the same bytes for every
// value, field and number of decimals, ties and boundaries included.
#include "util/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "util/format.h"

namespace velk {
namespace {

// Runs the integer form into a stack buffer; a null end means it declined the value and left it to
// the printf form, which is recorded as the marker text "<printf>" so that callers can tell it
// apart from any real output.
std::string Fast(long double x, int width, int decimals) {
  char buf[kFixedRoom];
  const char* end = FormatFixed(buf, x, width, decimals);
  return end ? std::string(buf, static_cast<size_t>(end - buf)) : std::string("<printf>");
}

// Lays out the bytes of the x86 80-bit extended format: the 64-bit significand with its explicit
// integer bit first, then a 16-bit word of sign bit and biased exponent. For example, exponent
// 16383 with significand 1 << 63 is 1.0.
long double FromParts(bool negative, uint16_t exponent, uint64_t significand) {
  long double x = 0;
  const uint16_t se = static_cast<uint16_t>((negative ? 0x8000 : 0) | exponent);
  std::memcpy(&x, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
  return x;
}

// Compares one value in a field; a value the integer form hands on must be one it may hand on.
void ExpectSame(long double x, int width, int decimals, uint64_t seed) {
  const std::string fast = Fast(x, width, decimals);
  // Declining is accepted only for magnitudes of 2^64 and up, more than 17 decimals, or a width
  // below 0 or above 48; a value handed on outside these cases fails the test.
  if (fast == "<printf>") {
    EXPECT_TRUE(std::fabs(x) >= 0x1p64L || decimals > 17 || width < 0 || width > 48)
        << "handed on: " << RealToTextWDPrintf(x, 0, 25) << " seed " << seed;
    return;
  }
  // The printf form is the reference; a mismatch prints the value to 30 decimals and the seed so
  // that the run can be repeated.
  ASSERT_EQ(fast, RealToTextWDPrintf(x, width, decimals))
      << "x = " << RealToTextWDPrintf(x, 0, 30) << " width " << width << " decimals " << decimals
      << " seed " << seed;
}

TEST(FixedPoint, BoundaryTable) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double denorm = std::numeric_limits<long double>::denorm_min();
  // Signed zeros, NaNs, infinities, subnormals, decimal ties at 10 decimals and their near misses,
  // powers of two around 2^-64 and 2^64, and hand-built significands with low or all bits set.
  const std::vector<long double> values = {0.0L,
                                           -0.0L,
                                           nan,
                                           -nan,
                                           inf,
                                           -inf,
                                           denorm,
                                           -denorm,
                                           1e-4940L,
                                           std::numeric_limits<long double>::min(),
                                           -std::numeric_limits<long double>::min(),
                                           9.99999999995L,
                                           -9.99999999995L,
                                           9.999999999949999L,
                                           0.99999999995L,
                                           0.00000000005L,
                                           0.000000000050000000001L,
                                           0.5L,
                                           1.5L,
                                           2.5L,
                                           3.125L,
                                           -3.125L,
                                           0.125L,
                                           0.1249L,
                                           1.0L / 3,
                                           2.0L / 3,
                                           1e-12L,
                                           5e-11L,
                                           0x1p-64L,
                                           0x1p-65L,
                                           -0x1p-64L,
                                           0x1.fffffffffffffffep-65L,
                                           0x1p63L,
                                           0x1.fffffffffffffffep63L,
                                           -0x1.fffffffffffffffep63L,
                                           0x1p64L,
                                           1e30L,
                                           -1e300L,
                                           123456789.00000000005L,
                                           999999999.99999999995L,
                                           4294967295.5L,
                                           1234567.5L,
                                           0.05L,
                                           0.15L,
                                           0.25L,
                                           0.35L,
                                           0.45L,
                                           1e-9L,
                                           5e-10L,
                                           4.9999999999999999e-10L,
                                           0x1p62L + 0.5L,
                                           FromParts(false, 16383, 0x8000000000000001ull),
                                           FromParts(false, 16383 + 40, ~0ull),
                                           FromParts(true, 16383 + 30, uint64_t{1} << 63)};
  // Each value is also tried one step above and one step below, so a tie is checked from both
  // sides. Widths -3 and 60 and decimals 18 and 25 fall in the handed-on range; the seed is 0
  // because nothing here is random.
  for (long double v : values)
    for (long double x : {v, std::nextafter(v, inf), std::nextafter(v, -inf)})
      for (int decimals : {0, 1, 2, 3, 9, 10, 11, 17, 18, 25})
        for (int width : {-3, 0, 1, 5, 10, 11, 30, 60}) ExpectSame(x, width, decimals, 0);
}

// The printf form's own habits the integer form must keep: exact ties away from zero, a minus
// sign in front of a value that rounds to zero, no point without decimals.
TEST(FixedPoint, KnownTexts) {
  struct Case {
    long double x;
    int width, decimals;
    const char* text;
  } cases[] = {
      {3.125L, 5, 2, " 3.13"},
      {-3.125L, 5, 2, "-3.13"},
      {2.5L, 0, 0, "3"},
      {-0.0L, 11, 10, "-0.0000000000"},
      {-1e-20L, 6, 2, " -0.00"},
      {0.5L, 11, 10, "0.5000000000"},
      {9.99999999995L, 11, 10, "10.0000000000"},
      {std::numeric_limits<long double>::quiet_NaN(), 5, 2, "  Nan"},
      {-std::numeric_limits<long double>::infinity(), 0, 2, "-Inf"},
  };
  // These call the integer form directly, so a declined value shows up as "<printf>" and fails.
  // For example, -1e-20 at 2 decimals rounds to zero but keeps its sign, and the resulting "-0.00"
  // is padded to width 6.
  for (const auto& c : cases) EXPECT_EQ(Fast(c.x, c.width, c.decimals), c.text) << c.text;
}

// Random values of several kinds: arbitrary bit patterns across the exponents the integer form
// covers, binary fractions whose decimals end exactly in a 5, quotients of small counts (what the
// matrices hold), large values whose decimal text reads back as the value, and the neighbours of
// decimal ties. VELK_FORMAT_CASES raises the count for a long run.
TEST(FixedPoint, RandomValuesMatchPrintf) {
  const uint64_t seed = testing::TestSeed();
  std::mt19937_64 rng(seed);
  size_t count = 120000;
  // A count that is not a number parses as 0, which runs no cases.
  if (const char* env = std::getenv("VELK_FORMAT_CASES")) count = std::strtoull(env, nullptr, 10);
  // Kinds 0 to 5, where 5 takes the default branch; decimals up to 17 and widths up to 24 stay
  // inside what the integer form must handle.
  std::uniform_int_distribution<int> kind(0, 5), dec(0, 17), width(0, 24);
  for (size_t k = 0; k < count; ++k) {
    long double x = 0;
    const bool negative = rng() & 1;
    switch (kind(rng)) {
      case 0:
        // Unbiased exponents from -70 to 69 with the integer bit forced on; values of 2^64 and
        // above are expected to be handed on.
        x = FromParts(negative, static_cast<uint16_t>(16383 - 70 + rng() % 140),
                      rng() | (uint64_t{1} << 63));
        break;
      case 1:
        // An integer shifted right by a random amount and scaled by 2^-69 to 2^0 is an exact
        // binary fraction, so its decimal expansion ends.
        x = std::ldexp(static_cast<long double>(rng() >> (rng() % 64)),
                       -static_cast<int>(rng() % 70));
        break;
      case 2: {
        // The numerator is at most b, so the quotient lies in [0, 1].
        const uint64_t b = 1 + rng() % 5000;
        x = static_cast<long double>(rng() % (b + 1)) / b;
        break;
      }
      case 3:
        // An odd 64-bit integer uses the full significand and is scaled by 2^-40 to 2^-21.
        x = std::ldexp(static_cast<long double>(rng() | 1), static_cast<int>(rng() % 20) - 40);
        break;
      case 4: {
        const int d = dec(rng);
        // (n + 0.5) / 10^d lies halfway between two texts with d decimals. For example, n = 3124
        // and d = 3 give 3.1245, between 3.124 and 3.125.
        x = (static_cast<long double>(rng() % 100000000) + 0.5L) / std::pow(10.0L, d);
        // s runs from -2 to 2 and steps toward zero, moving x one step up or down each time; s = 0
        // keeps the tie as it was computed.
        for (int s = static_cast<int>(rng() % 5) - 2; s != 0; s += s > 0 ? -1 : 1)
          x = std::nextafter(x, s > 0 ? 1e30L : -1e30L);
        ExpectSame(negative ? -x : x, width(rng), d, seed);
        // The tie is checked only with its own number of decimals, so the general checks below are
        // skipped.
        continue;
      }
      default: {
        const uint64_t b = 1 + rng() % 5000;
        x = 1 - static_cast<long double>(rng() % (b + 1)) / b;
        break;
      }
    }
    // Each value is checked in a random field and again in the 11-wide, 10-decimal field.
    ExpectSame(negative ? -x : x, width(rng), dec(rng), seed);
    ExpectSame(negative ? -x : x, 11, 10, seed);
    // An ASSERT inside ExpectSame returns only from that helper, so the loop stops here after the
    // first mismatch.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace velk
