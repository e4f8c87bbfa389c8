#include "util/format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/errors.h"
#include "util/fixed_point.h"

namespace velk {

IoError IoErrorFromErrno(const std::string& what) {
  return IoError(what + ": " + std::strerror(errno));
}

std::string PadLeft(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

std::string RealToTextWD(long double x, int width, int decimals) {
  char buf[kFixedRoom];
  if (const char* end = FormatFixed(buf, x, width, decimals)) return std::string(buf, end - buf);
  return RealToTextWDPrintf(x, width, decimals);
}

void AppendRealWD(std::string& out, long double x, int width, int decimals) {
  char buf[kFixedRoom];
  if (const char* end = FormatFixed(buf, x, width, decimals))
    out.append(buf, static_cast<size_t>(end - buf));
  else
    out += RealToTextWDPrintf(x, width, decimals);
}

std::string RealToTextWDPrintf(long double x, int width, int decimals) {
  if (std::isnan(x)) return PadLeft("Nan", width > 0 ? width : 0);
  if (std::isinf(x)) return PadLeft(x > 0 ? "+Inf" : "-Inf", width > 0 ? width : 0);
  // printf rounds an exact tie to even (3.125 -> 3.12); our files round it away from zero, as
  // decimal rounding is usually read. A tie shows as a last digit 5 that reads back exactly.
  char tie[128];
  const int m = std::snprintf(tie, sizeof tie, "%.*Lf", decimals + 1, x);
  if (m > 0 && static_cast<size_t>(m) < sizeof tie && tie[m - 1] == '5' &&
      std::strtold(tie, nullptr) == x) {
    x = std::nextafter(x, x > 0 ? HUGE_VALL : -HUGE_VALL);
  }
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%*.*Lf", width, decimals, x);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, n);
  std::string big(n + 1, '\0');
  std::snprintf(big.data(), big.size(), "%*.*Lf", width, decimals, x);
  big.resize(n);
  return big;
}

std::string IntToText(uint32_t n) { return std::to_string(n); }
std::string LongToText(int32_t n) { return std::to_string(n); }
std::string ByteToText(uint8_t b) { return std::to_string(static_cast<unsigned>(b)); }
std::string Word5ToText(uint16_t w) { return PadLeft(std::to_string(w), 5); }

char DigitAt(unsigned place, uint32_t n) {
  for (unsigned i = 0; i < place; ++i) n /= 10;
  return static_cast<char>('0' + n % 10);
}

std::string HexByte(uint8_t b) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(b));
  return buf;
}

std::string HexLong(uint32_t n) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(n));
  return buf;
}

std::string BinByte(uint8_t b) {
  std::string s(8, '0');
  for (int i = 0; i < 8; ++i)
    if (b & (0x80u >> i)) s[i] = '1';
  return s;
}

}  // namespace velk
