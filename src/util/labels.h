// Label types: a label holds at most 20 bytes; storing a longer text keeps its first 20.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk {

inline constexpr size_t kLabelMax = 20;
// As many as a data set may have loci; individual lists stay within 65535 through their counts.
inline constexpr size_t kMaxLabels = 16777216;

using str20 = std::string;  // always at most kLabelMax bytes; build it with Str20()
using AString = std::vector<std::string>;
using AStr20 = std::vector<str20>;
using LabelList = std::vector<str20>;  // positions count from 1 in the program's words

inline str20 Str20(std::string_view text) { return std::string(text.substr(0, kLabelMax)); }

}  // namespace velk
