// Small builders for the export tests: a program holding a named data set and groups, and the
// run of one export command through ScriptedUi.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/batch/scripted_ui.h"
#include "app/program.h"
#include "core/groups.h"
#include "test_support.h"

namespace velk::testing {

// Individuals given as {name, cells} ("10?": presence, absence, missing), loci named L1, L2, ...
inline void SetNamedData(Program& p, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::string> cells;
  for (const auto& r : rows) cells.push_back(r.second);
  SetData(p, cells);
  p.data.IndivLabels.clear();
  for (const auto& r : rows) p.data.IndivLabels.push_back(r.first);
  p.data.LocusLabels.clear();
  for (unsigned l = 1; l <= p.data.LocusCount; ++l)
    p.data.LocusLabels.push_back("L" + std::to_string(l));
  p.data.TakeOriginalCopy();
}

// GroupList becomes AllData and the given groups ({"AllData/P1", {"a", "b"}}, ...).
inline void SetGroups(Program& p,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& groups) {
  RecordingReporter quiet;
  BuildAllData(p.GroupList, p.data, p.ManagerGroup, quiet);
  for (const auto& [name, members] : groups) {
    dsfilterrec g;
    g.Name = name;
    g.Members = members;
    g.MemberCount = static_cast<uint32_t>(members.size());
    p.GroupList.push_back(g);
  }
}

// Text of lines each ended by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

inline std::vector<std::string> ErrorsShown(const ScriptedUi& ui) {
  std::vector<std::string> out;
  for (const auto& m : ui.messages())
    if (m.caption == "Error") out.push_back(m.text);
  return out;
}

}  // namespace velk::testing
