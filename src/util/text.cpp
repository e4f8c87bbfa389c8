#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velk {

namespace {

bool In(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

size_t SkipBlanks(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  return k;
}

SplitText SplitAround(std::string_view text, size_t pos) {
  return {std::string(text.substr(0, pos)), std::string(text.substr(pos + 1))};
}

}  // namespace

WordValue TextToWord(std::string_view text) {
  size_t k = SkipBlanks(text);
  if (k < text.size() && text[k] == '+') ++k;
  if (k == text.size()) return {0, text.size()};
  uint32_t value = 0;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c < '0' || c > '9') return {0, k};
    value = value * 10 + static_cast<uint32_t>(c - '0');
    if (value > 65535) return {0, k};
  }
  return {static_cast<uint16_t>(value), kNotFound};
}

std::optional<double> TextToReal(std::string_view text) {
  size_t k = SkipBlanks(text);
  bool negative = false;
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

size_t CharPosBack(char c, std::string_view text, size_t from) {
  if (from >= text.size()) return kNotFound;
  return text.rfind(c, from);
}

size_t CharCount(char c, std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

std::string RemoveChars(std::string_view text, std::string_view set) {
  std::string out;
  for (char c : text)
    if (!In(c, set)) out += c;
  return out;
}

std::string KeepChars(std::string_view text, std::string_view set) {
  std::string out;
  for (char c : text)
    if (In(c, set)) out += c;
  return out;
}

std::string ReplaceChars(std::string_view text, char c, std::string_view set) {
  std::string out(text);
  for (char& x : out)
    if (In(x, set)) x = c;
  return out;
}

std::string TrimOnce(std::string_view text, std::string_view set) {
  if (!text.empty() && In(text.back(), set)) text.remove_suffix(1);
  if (!text.empty() && In(text.front(), set)) text.remove_prefix(1);
  return std::string(text);
}

std::string TrimSet(std::string_view text, std::string_view set) {
  while (!text.empty() && In(text.back(), set)) text.remove_suffix(1);
  while (!text.empty() && In(text.front(), set)) text.remove_prefix(1);
  return std::string(text);
}

std::optional<SplitText> SplitAt(std::string_view text, char c) {
  const size_t pos = text.find(c);
  if (pos == kNotFound) return std::nullopt;
  return SplitAround(text, pos);
}

std::optional<SplitText> SplitAtFirstOf(std::string_view text, std::string_view set) {
  const size_t pos = text.find_first_of(set);
  if (pos == kNotFound) return std::nullopt;
  return SplitAround(text, pos);
}

std::optional<SplitText> SplitAtLastOf(std::string_view text, std::string_view set) {
  size_t pos = kNotFound;
  for (char c : set) {
    const size_t last = text.rfind(c);
    if (last != kNotFound) pos = pos == kNotFound ? last : std::min(pos, last);
  }
  if (pos == kNotFound) return std::nullopt;
  return SplitAround(text, pos);
}

Fields CollapseSeparators(std::string_view text, std::string_view set) {
  Fields f;
  for (size_t k = 0; k < text.size(); ++k)
    if (!(k > 0 && In(text[k], set) && In(text[k - 1], set))) f.text += text[k];
  if (!f.text.empty() && In(f.text.back(), set)) f.text.pop_back();
  if (!f.text.empty() && In(f.text.front(), set)) f.text.erase(0, 1);
  if (!f.text.empty()) {
    f.count = 1;
    for (char c : f.text) f.count += In(c, set);
  }
  return f;
}

Fields NormaliseSeparators(std::string_view text, std::string_view set) {
  Fields f = CollapseSeparators(text, set);
  if (!set.empty()) f.text = ReplaceChars(f.text, set.front(), set);
  return f;
}

size_t TextPos(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return kNotFound;
  if (pattern.size() == 1) return text.find(pattern[0]);
  size_t start = 0;
  for (;;) {
    const size_t first = text.find(pattern[0], start);
    if (first == kNotFound) return kNotFound;
    size_t prev = first;
    bool in_place = true;
    for (size_t k = 1; k < pattern.size() && in_place; ++k) {
      const size_t q = text.find(pattern[k], prev + 1);
      if (q == kNotFound) return kNotFound;
      if (q == prev + 1)
        prev = q;
      else
        in_place = false;
    }
    if (in_place) return first;
    start = prev + 1;
  }
}

CutResult CutBracketed(std::string_view text, std::string_view opening, std::string_view closing,
                       std::string_view left_trim, std::string_view right_trim,
                       std::string_view insert, const CutOptions& options) {
  // Largest / smallest of positions that exist.
  auto larger = [](size_t a, size_t b) {
    return a == kNotFound ? b : b == kNotFound ? a : std::max(a, b);
  };
  auto smaller = [](size_t a, size_t b) {
    return a == kNotFound ? b : b == kNotFound ? a : std::min(a, b);
  };
  size_t open = kNotFound, close = kNotFound;
  if (options.first_pair) {
    for (char c : opening) open = larger(open, text.find(c));
    if (open != kNotFound)
      for (char c : closing) close = smaller(close, text.find(c, open));
  } else {
    for (char c : closing) close = larger(close, text.find(c));
    if (close != kNotFound)
      for (char c : opening) open = larger(open, CharPosBack(c, text, close));
  }

  CutResult r;
  if (open == kNotFound || close == kNotFound) {
    r.outside = std::string(text);
    return r;
  }
  r.found = true;
  if (options.keep_opening_inside) r.inside += text[open];
  if (close > open) r.inside += text.substr(open + 1, close - open - 1);
  if (options.keep_closing_inside) r.inside += text[close];

  std::string_view left = text.substr(0, open);
  std::string_view right = text.substr(close + 1);
  while (left.size() > 1 && In(left.back(), left_trim)) left.remove_suffix(1);
  while (right.size() > 1 && In(right.front(), right_trim)) right.remove_prefix(1);

  r.outside = std::string(left);
  if (options.keep_opening_left) r.outside += text[open];
  r.outside += insert;
  if (options.keep_closing_right) r.outside += text[close];
  r.outside += right;
  return r;
}

}  // namespace velk
