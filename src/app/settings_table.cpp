/*
 * Maps setting names to members of Settings so they can be set and read as text. A static table
 * pairs each name with a pointer to its member, held in a variant by type. Find looks a name up in
 * that table. SetSetting and GetSetting then visit the pointer, and compile-time type tests choose
 * how to parse or format the value. SettingNames lists the table in order.
 */
#include "app/settings_table.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <type_traits>
#include <variant>

namespace velk {

namespace {

using S = Settings;
using Field = std::variant<bool S::*, char S::*, double S::*, long double S::*, uint8_t S::*,
                           uint32_t S::*, int32_t S::*, std::string S::*>;

// One setting: its name and a pointer to its member of Settings, typed by the variant alternative
// that matches the field.
struct Entry {
  const char* name;
  Field field;
};

// Stringizing the member makes the text name exactly the member's identifier, so the two cannot
// drift apart.
#define VELK_SETTING(f) Entry{#f, &S::f}

// The table is built once, on first call, as a function-local static. Its order is the order
// SettingNames returns.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = {
      VELK_SETTING(IndivInColumns),        VELK_SETTING(IndivHeader),
      VELK_SETTING(LocusHeader),           VELK_SETTING(PresenceSymbol),
      VELK_SETTING(AbsenceSymbol),         VELK_SETTING(AmbiguitySymbol),
      VELK_SETTING(OpenRemarkSymbol),      VELK_SETTING(CloseRemarkSymbol),
      VELK_SETTING(EndOfDataSymbol),       VELK_SETTING(DelimitedData),
      VELK_SETTING(IncludeGroups),         VELK_SETTING(AmbiguityNegative),
      VELK_SETTING(MDRPresenceFraction),   VELK_SETTING(IndivMissingThreshold),
      VELK_SETTING(LocusMissingThreshold), VELK_SETTING(LocusMinBandFreq),
      VELK_SETTING(LocusMaxBandFreq),      VELK_SETTING(IndivMinBandFreq),
      VELK_SETTING(IndivMaxBandFreq),      VELK_SETTING(AnalysisFileName),
      VELK_SETTING(TreeFileName),          VELK_SETTING(ConsensusInFileName),
      VELK_SETTING(ConsensusOutFileName),  VELK_SETTING(LogFileName),
      VELK_SETTING(SimilarityCoefficient), VELK_SETTING(NeiLi_R),
      VELK_SETTING(DistanceOutput),        VELK_SETTING(SqrtDistanceOutput),
      VELK_SETTING(FrequenciesPerLocus),   VELK_SETTING(LogBase),
      VELK_SETTING(LogBaseA),              VELK_SETTING(SH),
      VELK_SETTING(BS),                    VELK_SETTING(JC),
      VELK_SETTING(TR),                    VELK_SETTING(RMD),
      VELK_SETTING(MRConsensusThreshold),  VELK_SETTING(RSupportMRThreshold),
      VELK_SETTING(RxThreshold),           VELK_SETTING(RFrom),
      VELK_SETTING(RTo),                   VELK_SETTING(RPrecisionDigits),
      VELK_SETTING(OutputInconsistentTrees), VELK_SETTING(OutputConsensusTrees),
      VELK_SETTING(StopInconsistentFraction), VELK_SETTING(TTestBowman),
      VELK_SETTING(TTestBootstrap),        VELK_SETTING(TTestPValue),
      VELK_SETTING(TTestLevel),            VELK_SETTING(TTestShowTdf),
      VELK_SETTING(TTestShowShannon),      VELK_SETTING(ShowFullDataPath),
      VELK_SETTING(ReplicateThreads),
      VELK_SETTING(TreeLineNul),
      VELK_SETTING(AmovaPermutations),     VELK_SETTING(AmovaMissingData),
      VELK_SETTING(AmovaLevels),
      VELK_SETTING(PhiptPermutations),     VELK_SETTING(PhiptMissingData),
      VELK_SETTING(PhiptTsv),              VELK_SETTING(MantelGenetic),
      VELK_SETTING(MantelGeographic),      VELK_SETTING(MantelLog),
      VELK_SETTING(MantelPermutations),    VELK_SETTING(MantelTsv),
      VELK_SETTING(ReproducibilityRecord),
  };
  return table;
}

#undef VELK_SETTING

// A linear, case-sensitive search that returns null for an unknown name. If a name appeared twice,
// the first entry would win.
const Entry* Find(const std::string& name) {
  for (const auto& e : Table())
    if (name == e.name) return &e;
  return nullptr;
}

// Parses the whole text with from_chars into long long and then range-checks it against T. For
// uint8_t, "255" passes while "256" and "-1" fail. A leading '+', spaces, trailing text such as
// "12x" and an empty string all fail.
template <typename T>
bool ParseInt(const std::string& text, T& out) {
  long long v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
      v > static_cast<long long>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}

// strtold must consume the whole text and give a finite value. "inf", "nan" and overflow to
// infinity are therefore refused, while leading whitespace is accepted by strtold.
template <typename T>
bool ParseReal(const std::string& text, T& out) {
  // On an empty string strtold converts nothing, leaving end at the string's start, which equals
  // its end. Without this check "" would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  long double v = std::strtold(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  out = static_cast<T>(v);
  return true;
}

}  // namespace

SetResult SetSetting(Program& p, const std::string& name, const std::string& value) {
  const Entry* e = Find(name);
  if (!e) return SetResult::UnknownName;
  S& s = p.settings;
  // std::visit dispatches on the member-pointer type. Each if constexpr branch is compiled only
  // for its own field type.
  bool ok = std::visit(
      [&](auto member) -> bool {
        // A reference into p.settings. Both parsers write only on success, so a BadValue result
        // leaves the setting unchanged.
        auto& field = s.*member;
        using T = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
          // Only the exact lowercase words are accepted: "True" or "1" gives BadValue.
          if (value != "true" && value != "false") return false;
          field = value == "true";
          return true;
        } else if constexpr (std::is_same_v<T, char>) {
          if (value.size() != 1) return false;
          field = value[0];
          return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
          // An empty value is refused, so this call cannot clear a text setting.
          if (value.empty()) return false;
          field = value;
          return true;
        } else if constexpr (std::is_floating_point_v<T>) {
          return ParseReal(value, field);
        } else {
          // This branch covers the uint8_t, uint32_t and int32_t fields.
          return ParseInt(value, field);
        }
      },
      e->field);
  return ok ? SetResult::Ok : SetResult::BadValue;
}

std::string GetSetting(const Program& p, const std::string& name) {
  const Entry* e = Find(name);
  if (!e) return {};
  const S& s = p.settings;
  return std::visit(
      [&](auto member) -> std::string {
        const auto& field = s.*member;
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
          return field ? "true" : "false";
        } else if constexpr (std::is_same_v<T, char>) {
          return std::string(1, field);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return field;
        } else if constexpr (std::is_floating_point_v<T>) {
          std::ostringstream os;
          // Uses the stream's default precision of six significant digits, so 0.1234567 reads back
          // as "0.123457".
          os << static_cast<long double>(field);
          return os.str();
        } else {
          // Widening to long long makes a uint8_t print as a number rather than as a character.
          return std::to_string(static_cast<long long>(field));
        }
      },
      e->field);
}

// The names come back in table order.
std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const auto& e : Table()) names.emplace_back(e.name);
  return names;
}

}  // namespace velk
