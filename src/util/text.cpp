/*
 * Reads a typed number by skipping blanks and one sign by hand, then letting std::from_chars parse
 * the rest, which must be all of it; trims by shrinking a view from both ends and copying it once.
 */
#include "util/text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace velk {

std::optional<double> TextToReal(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  bool negative = false;
  // from_chars takes no leading plus, so the sign is consumed here and applied after parsing;
  // "-+1" then fails the digit check below.
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  // from_chars would also take "inf" and "nan"; a number starts with a digit or a point.
  if (k == text.size() || !(std::isdigit(static_cast<unsigned char>(text[k])) || text[k] == '.'))
    return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data() + k, end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::string TrimSet(std::string_view text, std::string_view set) {
  const auto in = [set](char c) { return set.find(c) != std::string_view::npos; };
  while (!text.empty() && in(text.back())) text.remove_suffix(1);
  while (!text.empty() && in(text.front())) text.remove_prefix(1);
  return std::string(text);
}

}  // namespace velk
