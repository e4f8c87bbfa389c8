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
}  // namespace velk
