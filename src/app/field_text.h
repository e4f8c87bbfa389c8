// What the commands read from their dialogs' text fields: counts, trimmed text, and the padding
// of the names in their tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velk {

// The text without the spaces around it.
std::string TrimSpaces(const std::string& text);

// A count field: decimal digits (spaces around them allowed) that fit 32 bits.
std::optional<uint32_t> ParseCount(const std::string& text);

// text followed by spaces up to width characters (longer text as it is).
std::string PadRight(const std::string& text, size_t width);

}  // namespace velk
