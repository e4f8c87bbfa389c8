/*
 * Keeps two filter lists, groups of individuals and sets of loci, in which entry 0 is always
 * rebuilt from the data set (AllData or AllLoci) and the user's entries follow it. Writing turns
 * every entry after 0 into a text block of "Name= m1, m2;" lines ended by "*", with separator
 * characters stripped from members; the file variant holds back its messages until the file is
 * committed. Reading scans a data file for the block header, rebuilds entry 0 through a callback,
 * parses lines until "*" or an error, and then recomputes every MemberCount. Hierarchy levels of
 * groups come from the number of "/" in a name.
 */
#include "core/groups.h"

#include <algorithm>
#include <cstddef>
#include <fstream>

#include "core/reader.h"
#include "util/errors.h"
#include "util/safe_file.h"

namespace velk {

namespace {

constexpr const char* kGroupsHeader = "[Groups]";
constexpr const char* kLocusSetsHeader = "[LocusSets]";

// MemberCount is capped at kMaxLabels even when Members holds more names.
uint32_t CountOf(const AStr20& members) {
  return static_cast<uint32_t>(std::min<size_t>(members.size(), kMaxLabels));
}

// Recomputes every entry's MemberCount from its Members. This runs after each change that adds,
// copies or removes entries, so no count goes stale.
void SetMemberCounts(TDynFilterArray& list) {
  for (auto& e : list) e.MemberCount = CountOf(e.Members);
}

// ---- writing

std::string WithoutSeparators(const std::string& name, bool& removed) {
  // The flag is only ever set and never cleared. One flag therefore collects over every member of
  // the block, and the message is shown at most once.
  std::string s;
  s.reserve(name.size());
  for (char c : name) {
    if (c == ',' || c == ';' || c == '=')
      removed = true;
    else
      s += c;
  }
  return s;
}

void WriteBlock(std::ostream& out, const TDynFilterArray& list, const char* header,
                const char* message, Reporter& reporter) {
  // A list holding only entry 0 carries nothing that reading cannot rebuild from the data set, so
  // no block is written.
  if (list.size() <= 1) return;
  bool removed = false;
  // The whole block is built in one string and written with a single output; every line ends in CR
  // LF.
  std::string text = "\r\n";
  text += header;
  text += "\r\n";
  for (size_t k = 1; k < list.size(); ++k) {
    const dsfilterrec& e = list[k];
    // The name is written unchanged; only members lose separators. For example, entry
    // {"AllData/Pop1", {"a", "b"}} gives the line "AllData/Pop1= a, b;".
    text += e.Name;
    text += "= ";
    for (size_t j = 0; j < e.Members.size(); ++j) {
      if (j > 0) text += ", ";
      text += WithoutSeparators(e.Members[j], removed);
    }
    text += ";\r\n";
  }
  text += "*\r\n";
  out << text;
  // The message comes after the whole block has been written to the stream.
  if (removed) reporter.Error(message);
}

void WriteBlockToFile(const std::string& file_name, bool rewrite, const TDynFilterArray& list,
                      const char* header, const char* message, Reporter& reporter) {
  if (list.size() <= 1) return;
  // With rewrite the file is emptied first; otherwise the block is appended.
  SafeFile file(file_name, rewrite ? FileWrite::Rewrite : FileWrite::Append);
  // The message box comes after the file is closed.
  struct Deferred : Reporter {
    // Stores messages instead of showing them. Ask just answers OK, because WriteBlock only ever
    // calls Error.
    std::vector<std::string> errors;
    void Error(const std::string& text) override { errors.push_back(text); }
    Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
  } deferred;
  WriteBlock(file.stream(), list, header, message, deferred);
  // Messages are passed on to the real reporter only after Commit has returned.
  file.Commit();
  for (const auto& e : deferred.errors) reporter.Error(e);
}

// ---- reading

std::string WithoutBlanks(std::string_view line) {
  // Every space and tab is dropped anywhere in the line, not only at the ends. For example, "Pop
  // 1= a b;" reads as "Pop1=ab;".
  std::string s;
  s.reserve(line.size());
  for (char c : line)
    if (c != ' ' && c != '\t') s += c;
  return s;
}

// Splits the member text at its commas into the entry's members: an empty member is stored and
// ends the list; a comma that ends the text stays with the last member.
void SplitMembers(const std::string& text, AStr20& members) {
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // For example, "a,b," pushes "a" at the first comma. The second comma is the last character,
    // so the loop stops and "b," is stored as one member.
    if (comma == std::string::npos || comma + 1 == text.size()) break;
    members.push_back(Str20(std::string_view(text).substr(start, comma - start)));
    // For example, "a,,b" stores "a" and then "", and "b" is dropped. Empty text, or text starting
    // with ",", stores a single empty member.
    if (comma == start) return;  // empty member: whatever follows is ignored
    start = comma + 1;
  }
  members.push_back(Str20(std::string_view(text).substr(start)));
}

// error1 is shown for a line without a name or without text after "=", error2 for a missing ";" or
// one right after "=". kind is copied into every entry read.
struct BlockKind {
  const char* header;
  const char* error1;
  const char* error2;
  uint8_t kind;
};

// Replaces the list by the block's entries; leaves it unchanged when the file has no header line
// or nothing after it.
template <typename BuildEntry0>
void ReadBlock(const std::string& file_name, TDynFilterArray& list, const BlockKind& block,
               BuildEntry0 build_entry0, Reporter& reporter) {
  LineReader in;
  // errno is cleared so that the error built after a failed Open reflects only what Open set.
  errno = 0;
  if (!in.Open(file_name)) throw IoErrorFromErrno("Cannot open " + file_name);
  auto read_failed = [&] { return IoErrorFromErrno("Cannot read " + file_name); };

  std::string_view line;
  bool found = false;
  while (in.Next(line)) {
    // Only a line with a "[" can be the header; most lines of a data file have none.
    if (line.find('[') != std::string_view::npos && WithoutBlanks(line) == block.header) {
      found = true;
      break;
    }
  }
  // A read failure is told apart from a plain end of file and thrown.
  if (in.failed()) throw read_failed();
  if (!found) return;
  // A header on the last line leaves the list unchanged.
  if (in.AtEnd()) {
    if (in.failed()) throw read_failed();
    return;
  }

  // The list is cleared only once a header and at least one more line are known. A file without
  // the block therefore keeps the user's list.
  ClearFilterList(list);
  // The callback must push entry 0, so that list[0] is rebuilt from the data set before the user's
  // entries.
  build_entry0();
  for (;;) {
    if (!in.Next(line)) {
      if (in.failed()) throw read_failed();
      break;
    }
    const std::string s = WithoutBlanks(line);
    // A line of "*" alone ends the block.
    if (s == "*") break;
    const size_t eq = s.find('=');
    const std::string name = eq == std::string::npos ? std::string() : s.substr(0, eq);
    const std::string rest = eq == std::string::npos ? std::string() : s.substr(eq + 1);
    // Entries pushed before the faulty line stay in the list.
    if (name.empty() || rest.empty()) {
      reporter.Error(block.error1);
      break;
    }
    const size_t semi = rest.find(';');
    if (semi == std::string::npos || semi == 0) {
      reporter.Error(block.error2);
      break;
    }
    dsfilterrec entry;
    entry.Name = name;
    entry.Kind = block.kind;
    // Text after the first ";" is ignored. For example, "Pop1=a,b;x" gives members "a" and "b".
    SplitMembers(rest.substr(0, semi), entry.Members);
    list.push_back(std::move(entry));
    // back() is valid because SplitMembers always pushes at least one member.
    const std::string& last = list.back().Members.back();
    // A last member of "*", or one starting with "[", ends reading after this entry, and the entry
    // keeps that member.
    if (!last.empty() && (last == "*" || last[0] == '[')) break;
    if (in.AtEnd()) {
      if (in.failed()) throw read_failed();
      break;
    }
  }
  // Entries kept after a reading error get their true member count too, so that every reader of
  // MemberCount sees the members the entry holds.
  SetMemberCounts(list);
}

}  // namespace

void BuildAllData(TDynFilterArray& GroupList, const DataSet& data, uint32_t& ManagerGroup,
                  Reporter& reporter) {
  ClearFilterList(GroupList);
  // AllData is pushed before the check, so GroupList holds entry 0 even when the labels do not fit
  // the data.
  GroupList.push_back(dsfilterrec{"AllData", {}, 0, 0});
  if (data.IndivLabelCount() != data.IndivCount || data.IndivLabels.size() > kMaxLabels) {
    reporter.Error("Serious data inconsistency error: Indiv labels do not match data");
    return;
  }
  dsfilterrec& all = GroupList[0];
  all.Members = data.IndivLabels;
  // ManagerGroup, the members and Kind 1 are set only when the labels match.
  ManagerGroup = 0;
  all.MemberCount = data.IndivCount;
  all.Kind = 1;
}

bool BuildAllLoci(TDynFilterArray& LocusSetList, const DataSet& data, uint32_t& CurrentLocusSet,
                  Reporter& reporter) {
  // The check comes before the list is cleared, so on error LocusSetList stays as it was.
  if (data.LocusLabelCount() != data.LocusCount || data.LocusLabels.size() > kMaxLabels) {
    reporter.Error("Serious data inconsistency error: Locus labels do not match data");
    return false;
  }
  ClearFilterList(LocusSetList);
  LocusSetList.push_back(dsfilterrec{"AllLoci", data.LocusLabels, 0, data.LocusCount});
  CurrentLocusSet = 0;
  return true;
}

void CopyFilterList(const TDynFilterArray& source, TDynFilterArray& target) {
  // A self-copy only refreshes the counts. Otherwise the copy is built apart and moved in, so
  // target never changes while source is being read.
  if (&source == &target) {
    SetMemberCounts(target);
    return;
  }
  TDynFilterArray copy;
  copy.reserve(source.size());
  for (const auto& e : source) copy.push_back(dsfilterrec{e.Name, e.Members, e.Kind, 0});
  SetMemberCounts(copy);
  target = std::move(copy);
}

// Swapping with an empty vector also gives back the capacity, which clear() would keep.
void ClearFilterList(TDynFilterArray& list) { TDynFilterArray().swap(list); }

void DeleteFilterEntry(TDynFilterArray& list, size_t index) {
  // When the list holds more than one entry, any valid index can be removed, index 0 included.
  if (list.size() <= 1 || index >= list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  SetMemberCounts(list);
}

std::string ShortName(const std::string& name) {
  const size_t slash = name.rfind('/');
  // For example, "AllData/Pop1/North" gives "North".
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string DisplayName(const std::string& name, bool show_full_path) {
  return show_full_path ? name : ShortName(name);
}

unsigned LevelOfName(const std::string& name) {
  // For example, "AllData" is level 1 and "AllData/Pop1/North" is level 3.
  return 1 + static_cast<unsigned>(std::count(name.begin(), name.end(), '/'));
}

uint8_t GroupLevel(const TDynFilterArray& GroupList, size_t index) {
  if (index >= GroupList.size()) return 0;
  // The level is capped at 255 so that it fits the uint8_t result.
  return static_cast<uint8_t>(std::min(LevelOfName(GroupList[index].Name), 255u));
}

size_t CountGroupsAtLevel(const TDynFilterArray& GroupList, unsigned level) {
  // A list of only AllData yields 0 even for level 1.
  if (GroupList.size() < 2) return 0;
  size_t n = 0;
  for (const auto& e : GroupList) n += LevelOfName(e.Name) == level;
  return n;
}

AString GroupNamesAtLevel(const TDynFilterArray& GroupList, unsigned level) {
  AString names;
  for (const auto& e : GroupList)
    if (LevelOfName(e.Name) == level) names.push_back(e.Name);
  return names;
}

unsigned LevelCount(const TDynFilterArray& GroupList) {
  if (GroupList.empty()) return 0;
  unsigned count = 1;
  if (GroupList.size() == 1) return count;
  // The count rises by at most one per entry, so order matters. [AllData, A/B/C] gives 2, while
  // [AllData, A/B, A/B/C] gives 3.
  for (const auto& e : GroupList)
    if (LevelOfName(e.Name) > count) ++count;
  return count;
}

size_t FindGroupOf(const TDynFilterArray& GroupList, const std::string& name) {
  // The search starts at 1 and skips AllData. An individual in several groups yields the lowest
  // index.
  for (size_t k = 1; k < GroupList.size(); ++k) {
    const AStr20& m = GroupList[k].Members;
    if (std::find(m.begin(), m.end(), name) != m.end()) return k;
  }
  // 0 means both "not found" and the index of AllData.
  return 0;
}

namespace {
constexpr const char* kIndivNamesChanged =
    "One or more individual names contained one of the characters \",\" or \";\" or \"=\", "
    "which have been removed.";
constexpr const char* kLocusNamesChanged =
    "One or more locus names contained one of the characters \",\" or \";\" or \"=\", which "
    "have been removed.";
}  // namespace

void WriteGroupsBlock(std::ostream& out, const TDynFilterArray& GroupList, Reporter& reporter) {
  WriteBlock(out, GroupList, kGroupsHeader, kIndivNamesChanged, reporter);
}

void WriteLocusSetsBlock(std::ostream& out, const TDynFilterArray& LocusSetList,
                         Reporter& reporter) {
  WriteBlock(out, LocusSetList, kLocusSetsHeader, kLocusNamesChanged, reporter);
}

void WriteGroupsBlock(const std::string& file_name, bool rewrite, const TDynFilterArray& GroupList,
                      Reporter& reporter) {
  WriteBlockToFile(file_name, rewrite, GroupList, kGroupsHeader, kIndivNamesChanged, reporter);
}

void WriteLocusSetsBlock(const std::string& file_name, bool rewrite,
                         const TDynFilterArray& LocusSetList, Reporter& reporter) {
  WriteBlockToFile(file_name, rewrite, LocusSetList, kLocusSetsHeader, kLocusNamesChanged,
                   reporter);
}

void ReadGroupsBlock(const std::string& file_name, TDynFilterArray& GroupList, const DataSet& data,
                     uint32_t& ManagerGroup, Reporter& reporter) {
  // Groups get Kind 1; the locus sets below get Kind 0.
  const BlockKind block{kGroupsHeader, "Cannot read [Groups] block(1)",
                        "Cannot read [Groups] block(2)", 1};
  ReadBlock(
      file_name, GroupList, block, [&] { BuildAllData(GroupList, data, ManagerGroup, reporter); },
      reporter);
}

void ReadLocusSetsBlock(const std::string& file_name, TDynFilterArray& LocusSetList,
                        const DataSet& data, uint32_t& CurrentLocusSet, Reporter& reporter) {
  const BlockKind block{kLocusSetsHeader, "Cannot read [LocusSets] block(1)",
                        "Cannot read [LocusSets] block(2)", 0};
  ReadBlock(
      file_name, LocusSetList, block,
      [&] {
        // Entry 0 is always AllLoci, even when the labels do not fit the data (message shown).
        if (!BuildAllLoci(LocusSetList, data, CurrentLocusSet, reporter))
          LocusSetList.push_back(dsfilterrec{"AllLoci", {}, 0, 0});
      },
      reporter);
}

}  // namespace velk
