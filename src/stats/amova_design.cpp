/*
 * Turns the group list into an AMOVA design for the current individuals. Groups one level below
 * the base are found by name and serve as populations, or as regions when their sub-groups are the
 * two-level populations. Memberships maps each individual to the groups naming it.
 * BuildAmovaHierarchy rejects individuals in no group or in several and, for two levels, those
 * whose sub-group lies under another population. Compact then renumbers only the groups that hold
 * someone, and any failure is returned as text in AmovaHierarchy::error.
 */
#include "stats/amova_design.h"

#include <algorithm>
#include <map>

#include "util/format.h"

namespace velk {

namespace {

// Names in a message: the first ten, then how many more.
std::string NameList(const std::vector<std::string>& names) {
  // Example: 13 names show the first ten and end with "and 3 more".
  constexpr size_t kShown = 10;
  std::string s;
  for (size_t k = 0; k < names.size() && k < kShown; ++k) s += (k ? ", " : "") + names[k];
  if (names.size() > kShown)
    s += " and " + IntToText(static_cast<uint32_t>(names.size() - kShown)) + " more";
  return s;
}

// Gives the name up to its last '/'; a name without '/' comes back whole.
std::string Parent(const std::string& name) { return name.substr(0, name.rfind('/')); }

// For every individual, the groups among `entries` (positions into it) that list its name;
// each group once, however often it lists the name.
std::vector<std::vector<uint32_t>> Memberships(const TDynFilterArray& groups,
                                               const std::vector<size_t>& entries,
                                               const LabelList& labels) {
  // Labels may repeat, so each name maps to every individual carrying it.
  std::map<std::string, std::vector<uint32_t>> by_name;
  for (uint32_t i = 0; i < labels.size(); ++i) by_name[labels[i]].push_back(i);
  std::vector<std::vector<uint32_t>> of(labels.size());
  for (uint32_t k = 0; k < entries.size(); ++k) {
    for (const auto& member : groups[entries[k]].Members) {
      const auto it = by_name.find(member);
      if (it == by_name.end()) continue;
      for (uint32_t i : it->second)
        if (of[i].empty() || of[i].back() != k) of[i].push_back(k);
    }
  }
  return of;
}

// Numbers the used values of `code` 0, 1, ... in ascending order of value; gives the renumbering.
std::vector<uint32_t> Compact(std::vector<uint32_t>& code, size_t range) {
  // Every code must be below range.
  std::vector<uint32_t> used(range, 0);
  for (uint32_t c : code) used[c] = 1;
  std::vector<uint32_t> number(range, UINT32_MAX);
  uint32_t next = 0;
  for (size_t c = 0; c < range; ++c)
    if (used[c]) number[c] = next++;
  // Example: code {2, 0, 2} with range 4 gives number {0, UINT32_MAX, 1, UINT32_MAX} and code {1,
  // 0, 1}.
  for (uint32_t& c : code) c = number[c];
  return number;
}

}  // namespace

std::vector<size_t> AmovaPopulationGroups(const TDynFilterArray& groups, const std::string& base) {
  const std::string prefix = base + "/";
  std::vector<size_t> out;
  // Entry 0 is skipped, and the rest after the prefix must be non-empty.
  for (size_t g = 1; g < groups.size(); ++g) {
    const std::string& name = groups[g].Name;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos)
      out.push_back(g);
  }
  return out;
}

std::vector<size_t> AmovaSubGroups(const TDynFilterArray& groups, const std::string& base) {
  const std::vector<size_t> pops = AmovaPopulationGroups(groups, base);
  std::vector<size_t> out;
  for (size_t g = 1; g < groups.size(); ++g) {
    const std::string& name = groups[g].Name;
    const size_t slash = name.rfind('/');
    // Names without '/' or ending in '/' have no parent to match.
    if (slash == std::string::npos || slash + 1 == name.size()) continue;
    const std::string parent = name.substr(0, slash);
    // Parents are matched by full name, so they must be direct children of base.
    if (std::any_of(pops.begin(), pops.end(), [&](size_t p) { return groups[p].Name == parent; }))
      out.push_back(g);
  }
  return out;
}

AmovaHierarchy BuildAmovaHierarchy(const TDynFilterArray& groups, const std::string& base,
                                   const LabelList& labels, bool two_levels) {
  AmovaHierarchy h;
  const std::vector<size_t> pop_groups = AmovaPopulationGroups(groups, base);
  if (pop_groups.empty()) {
    h.error = "AMOVA needs populations: groups one level below " + base + " (such as " + base +
              "/Pop1), made in the Group Manager or read from the data file's [Groups] block.";
    return h;
  }
  const auto pop_of = Memberships(groups, pop_groups, labels);
  std::vector<std::string> none, several;
  for (uint32_t i = 0; i < labels.size(); ++i) {
    if (pop_of[i].empty()) none.push_back(labels[i]);
    if (pop_of[i].size() > 1) several.push_back(labels[i]);
  }
  if (!none.empty()) {
    h.error = "These individuals belong to no group one level below " + base + ": " +
              NameList(none) + ". AMOVA needs every individual in one population.";
    return h;
  }
  if (!several.empty()) {
    h.error = "These individuals belong to more than one group one level below " + base + ": " +
              NameList(several) + ". AMOVA needs every individual in one population.";
    return h;
  }
  AmovaDesign& d = h.design;
  if (!two_levels) {
    // Each individual has exactly one population here, so of[0] is it.
    for (const auto& of : pop_of) d.pop.push_back(of[0]);
    // Populations no current individual belongs to drop out; pop_names keeps list order.
    const auto number = Compact(d.pop, pop_groups.size());
    for (size_t k = 0; k < pop_groups.size(); ++k)
      if (number[k] != UINT32_MAX) h.pop_names.push_back(groups[pop_groups[k]].Name);
    d.pops = static_cast<uint32_t>(h.pop_names.size());
  } else {
    // With two levels the groups below base become regions and their sub-groups populations.
    const std::vector<size_t> sub_groups = AmovaSubGroups(groups, base);
    const auto sub_of = Memberships(groups, sub_groups, labels);
    std::vector<std::string> elsewhere;
    none.clear();
    for (uint32_t i = 0; i < labels.size(); ++i) {
      if (sub_of[i].empty()) none.push_back(labels[i]);
      // several is still empty here, since the one-level check returned otherwise.
      if (sub_of[i].size() > 1) several.push_back(labels[i]);
      // Compares the sub-group's parent with the individual's group below base.
      if (sub_of[i].size() == 1 &&
          Parent(groups[sub_groups[sub_of[i][0]]].Name) != groups[pop_groups[pop_of[i][0]]].Name)
        elsewhere.push_back(labels[i]);
    }
    const std::string need =
        ". The two-level AMOVA needs every individual in one sub-group of "
        "its population.";
    if (!none.empty()) {
      h.error = "These individuals belong to no sub-group of their population (two levels below " +
                base + "): " + NameList(none) + need;
      return h;
    }
    if (!several.empty()) {
      h.error = "These individuals belong to more than one group two levels below " + base + ": " +
                NameList(several) + need;
      return h;
    }
    if (!elsewhere.empty()) {
      h.error = "These individuals belong to a sub-group of another population than their own: " +
                NameList(elsewhere) + need;
      return h;
    }
    for (const auto& of : sub_of) d.pop.push_back(of[0]);
    const auto pop_number = Compact(d.pop, sub_groups.size());
    std::vector<uint32_t> region_code;
    for (size_t k = 0; k < sub_groups.size(); ++k) {
      if (pop_number[k] == UINT32_MAX) continue;
      h.pop_names.push_back(groups[sub_groups[k]].Name);
      const std::string parent = Parent(groups[sub_groups[k]].Name);
      uint32_t r = 0;
      while (groups[pop_groups[r]].Name != parent) ++r;
      region_code.push_back(r);
    }
    // Regions are renumbered among those that have a used sub-group, in list order.
    const auto region_number = Compact(region_code, pop_groups.size());
    for (size_t k = 0; k < pop_groups.size(); ++k)
      if (region_number[k] != UINT32_MAX) h.region_names.push_back(groups[pop_groups[k]].Name);
    d.region = region_code;
    d.pops = static_cast<uint32_t>(h.pop_names.size());
    d.regions = static_cast<uint32_t>(h.region_names.size());
  }
  // The first failing check sets the error; the design stays filled in.
  if (!two_levels && d.pops < 2) {
    h.error = "AMOVA needs individuals in at least two groups one level below " + base + ".";
  } else if (two_levels && d.regions < 2) {
    h.error = "The two-level AMOVA needs individuals in at least two groups one level below " +
              base + ".";
  } else if (two_levels && d.pops == d.regions) {
    h.error = "The two-level AMOVA needs a group one level below " + base +
              " whose individuals fall into at least two of its sub-groups.";
  } else if (d.pop.size() == d.pops) {
    h.error =
        "AMOVA needs a population of at least two individuals: with one individual in "
        "every population nothing varies within them.";
  }
  return h;
}

}  // namespace velk
