// Fixed-point text of extended reals without printf: the significand times a power of ten in
// 128-bit integers, so rounding and exact decimal ties are decided in one pass. Writes into a
// caller's buffer, which lets large outputs be assembled without a string per value.
#pragma once

#include <cstddef>

namespace velk {

// Room a caller gives FormatFixed: fields wider than this minus the longest number go through
// the printf form.
inline constexpr size_t kFixedRoom = 96;

// Writes x exactly as RealToTextWD(x, width, decimals) would, into out (at least kFixedRoom
// characters), and returns the end. Returns nullptr, writing nothing useful, when the value or
// the field lies outside what the integer path covers (|x| >= 2^64, decimals > 17, width < 0
// or > 48); the caller then takes the printf form.
char* FormatFixed(char* out, long double x, int width, int decimals);

}  // namespace velk
