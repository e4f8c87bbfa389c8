/*
 * Checks the text forms of numbers: fixed-point fields padded on the left to a width, exact ties
 * rounded away from zero, values wider than the field written in full, and NaN and infinities
 * written as Nan, +Inf and -Inf. Integer forms and left padding are checked alongside.
 */
#include "util/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk {
namespace {

// The width counts the whole text, sign included. -1.25 with 9 decimals needs 12 characters, so a
// field of 10 is exceeded and the value is written in full.
TEST(RealToTextWD, FixedPointFieldsAndNonFiniteValues) {
  struct Case {
    long double x;
    int width, decimals;
    const char* text;
  } cases[] = {
      {0.5L, 10, 9, "0.500000000"},
      {-1.25L, 10, 9, "-1.250000000"},
      {1.0L, 10, 9, "1.000000000"},
      {0.25L, 11, 10, "0.2500000000"},
      {5.0L, 5, 2, " 5.00"},
      {12.345L, 5, 2, "12.35"},
      {123456.5L, 5, 2, "123456.50"},  // wider than the field: written in full
      {3.125L, 5, 2, " 3.13"},         // exact ties round away from zero
      {-3.125L, 5, 2, "-3.13"},
      {0.5L, 1, 0, "1"},
      {2.5L, 1, 0, "3"},
      {0.125L, 4, 2, "0.13"},
      {0.1249L, 4, 2, "0.12"},
      {1e-12L, 11, 10, "0.0000000000"},
      {std::numeric_limits<long double>::quiet_NaN(), 11, 10, "        Nan"},
      {std::numeric_limits<long double>::infinity(), 11, 10, "       +Inf"},
      {-std::numeric_limits<long double>::infinity(), 11, 10, "       -Inf"},
      {std::numeric_limits<long double>::quiet_NaN(), 0, 9, "Nan"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RealToTextWD(c.x, c.width, c.decimals), c.text) << static_cast<double>(c.x);
  // Fields of 128 characters and more are written in full, ties included.
  EXPECT_EQ(RealToTextWD(1.5L, 130, 2), std::string(126, ' ') + "1.50");
  // 124 spaces plus the four characters of "-2.5" fill exactly 128.
  EXPECT_EQ(RealToTextWD(-2.5L, 128, 1), std::string(124, ' ') + "-2.5");
  EXPECT_EQ(RealToTextWD(0.125L, 200, 2), std::string(196, ' ') + "0.13");
  // "0.5" followed by 149 zeros gives 150 decimals.
  EXPECT_EQ(RealToTextWD(0.5L, 0, 150), "0.5" + std::string(149, '0'));
  EXPECT_EQ(RealToTextWD(std::numeric_limits<long double>::quiet_NaN(), 130, 2),
            std::string(127, ' ') + "Nan");
  // Without a field, one is written with nine decimals.
  EXPECT_EQ(RealToText(1), "1.000000000");
}

TEST(NumberForms, Integers) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(4294967295u), "4294967295");
  EXPECT_EQ(LongToText(-42), "-42");
  EXPECT_EQ(PadLeft("42", 5), "   42");
  EXPECT_EQ(PadLeft("123456", 5), "123456");  // never cut
}

}  // namespace
}  // namespace velk
