// Text helpers: numbers as typed in dialogs, and trimming by a character set.
#include "util/text.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(TextToReal, NumbersAsTypedInDialogs) {
  EXPECT_EQ(TextToReal("18"), 18.0);
  EXPECT_EQ(TextToReal("5.00"), 5.0);
  EXPECT_EQ(TextToReal("-2.5"), -2.5);
  EXPECT_EQ(TextToReal("+.5"), 0.5);
  EXPECT_EQ(TextToReal(" 1e-2"), 0.01);
  for (const char* bad :
       {"", " ", "-", ".", "abc", "5%", "1,5", "inf", "nan", "-inf", "1e999", "2 ", "--1", "0x10"})
    EXPECT_FALSE(TextToReal(bad).has_value()) << "'" << bad << "'";
}

TEST(TrimSet, BothEndsUntilNoMemberIsLeft) {
  EXPECT_EQ(TrimSet("  x  ", " "), "x");
  EXPECT_EQ(TrimSet("{;a b;}", "{};"), "a b");
  EXPECT_EQ(TrimSet("   ", " "), "");
  EXPECT_EQ(TrimSet("x", ""), "x");
}

}  // namespace
}  // namespace velk
