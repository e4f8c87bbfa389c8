// Text helpers shared by the readers and the dialogs: numbers read from text, searching, splitting
// and cleaning of text by character sets, and cutting out a bracketed part. A "set" is a string
// whose characters are its members. Positions count from 0; kNotFound stands for "none".
// Number-to-text forms live in util/format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

inline constexpr size_t kNotFound = std::string_view::npos;

// A whole decimal number read into an unsigned 16-bit value. error_pos is the position of the
// first character that cannot be read (text.size() for a text without digits); the value is 0
// then. Leading blanks and one "+" are accepted; a number above 65535 is an error at the digit
// that makes it too large.
struct WordValue {
  uint16_t value = 0;
  size_t error_pos = kNotFound;
  bool ok() const { return error_pos == kNotFound; }
};
WordValue TextToWord(std::string_view text);

// A decimal number as typed in a dialog ("18", "5.00", "-2.5", "1e-2"; leading blanks allowed);
// nothing when the whole text is not one finite number (an empty text included).
std::optional<double> TextToReal(std::string_view text);

// First position >= start of c; kNotFound when none or start lies beyond the end.
inline size_t CharPos(char c, std::string_view text, size_t start = 0) {
  return text.find(c, start);
}
// Last position <= from of c; kNotFound when none or from lies beyond the end.
size_t CharPosBack(char c, std::string_view text, size_t from);
size_t CharCount(char c, std::string_view text);

// The text without the characters of set / with only the characters of set.
std::string RemoveChars(std::string_view text, std::string_view set);
std::string KeepChars(std::string_view text, std::string_view set);
// Every character of text that belongs to set replaced by c.
std::string ReplaceChars(std::string_view text, char c, std::string_view set);

// Removes the last character when it is in set, then the first when it is in set.
std::string TrimOnce(std::string_view text, std::string_view set);
// Removes characters of set from both ends until none is left there.
std::string TrimSet(std::string_view text, std::string_view set);

// The two parts around a separator, the separator itself in neither.
struct SplitText {
  std::string before;
  std::string after;
  bool operator==(const SplitText&) const = default;
};
// At the first c; nothing when c does not occur.
std::optional<SplitText> SplitAt(std::string_view text, char c);
// At the first character of text that is in set; nothing when none occurs.
std::optional<SplitText> SplitAtFirstOf(std::string_view text, std::string_view set);
// At the smallest of the last positions of the set's characters (for a one-character set its last
// occurrence); nothing when none occurs.
std::optional<SplitText> SplitAtLastOf(std::string_view text, std::string_view set);

// A separated text and the number of its fields (0 for an empty text).
struct Fields {
  std::string text;
  size_t count = 0;
  bool operator==(const Fields&) const = default;
};
// Every run of separators reduced to its first character, then one separator dropped at the end
// and one at the start: ",a,,b," with "," gives "a,b" and 2 fields.
Fields CollapseSeparators(std::string_view text, std::string_view set);
// As CollapseSeparators, then every separator replaced by the first character of set.
Fields NormaliseSeparators(std::string_view text, std::string_view set);

// Position of pattern in text, kNotFound when not found or the pattern is empty. The search
// restarts behind the last character that stood in its place, so a pattern whose first
// characters repeat can be passed over: "aab" is not found in "aaab".
size_t TextPos(std::string_view text, std::string_view pattern);

struct CutOptions {
  // Off: the innermost pair (the first closing bracket and the last opening bracket before it).
  // On: the first opening bracket and the first closing bracket at or after it.
  bool first_pair = false;
  bool keep_opening_left = false;    // the opening bracket stays at the end of the left part
  bool keep_closing_right = false;   // the closing bracket stays at the start of the right part
  bool keep_opening_inside = false;  // the opening bracket leads the inside
  bool keep_closing_inside = false;  // the closing bracket ends the inside
};
struct CutResult {
  bool found = false;
  std::string inside;   // the text between the brackets
  std::string outside;  // left part + insert + right part; the whole text when not found
};
// Takes the text between a pair of brackets out of text. Brackets are any characters of the
// opening and closing sets. Characters of left_trim are removed from the end of the left part
// and those of right_trim from the start of the right part, never the part's first (left) or
// last (right) character. The insert takes the cut text's place in outside.
CutResult CutBracketed(std::string_view text, std::string_view opening, std::string_view closing,
                       std::string_view left_trim, std::string_view right_trim,
                       std::string_view insert, const CutOptions& options = {});

}  // namespace velk
