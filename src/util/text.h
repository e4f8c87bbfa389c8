// Text helpers shared by the dialogs and the manual page: a number read as typed, and trimming by
// a character set (a string whose characters are its members). Number-to-text forms live in
// util/format.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velk {

// A decimal number as typed in a dialog ("18", "5.00", "-2.5", "1e-2"; leading blanks allowed);
// nothing when the whole text is not one finite number (an empty text included).
std::optional<double> TextToReal(std::string_view text);

// Removes characters of set from both ends until none is left there.
std::string TrimSet(std::string_view text, std::string_view set);

}  // namespace velk
