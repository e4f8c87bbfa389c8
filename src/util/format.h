// Number-to-text forms shared by every output file: fixed-point with width and decimals, and
// the "Nan", "+Inf", "-Inf" forms of the non-finite values.
#pragma once

#include <cstdint>
#include <string>

namespace velk {

// x with exactly `decimals` decimals, right-aligned in at least `width` characters.
// NaN gives "Nan", infinities "+Inf" and "-Inf", right-aligned in the same field.
std::string RealToTextWD(long double x, int width, int decimals);
// 9 decimals in 10 characters: the most common form of the output files.
inline std::string RealToText(long double x) { return RealToTextWD(x, 10, 9); }
// The same text made with the C library's long double printf: slower, but it covers every value
// and field (the integer form hands the rest to it).
std::string RealToTextWDPrintf(long double x, int width, int decimals);

std::string IntToText(uint32_t n);
std::string LongToText(int32_t n);

// Right-aligns text in a field of `width` characters (never cuts).
std::string PadLeft(const std::string& text, size_t width);

}  // namespace velk
