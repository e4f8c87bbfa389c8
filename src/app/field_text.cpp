/*
 * Dialog text-field helpers: trimming only the space character, reading an unsigned 32-bit count
 * and right-padding names with spaces.
 */
#include "app/field_text.h"

#include <charconv>

namespace velk {

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<uint32_t> ParseCount(const std::string& text) {
  const std::string s = TrimSpaces(text);
  // Signs, tabs and inner spaces are rejected here, so from_chars below only has overflow left to
  // catch: "4294967296" fails with result_out_of_range.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string PadRight(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace velk
