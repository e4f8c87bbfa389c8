// The program's side of group and locus-set selection: the "Select Group &Only" items, ending a
// selection before a command replaces the data set, and the submenu rebuild.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/ui.h"
#include "core/filter.h"

namespace velk {

// The status text (and record note) of a return to the whole data set.
inline constexpr const char* kAllDataSelected = "Entire data set (AllData) selected";

// A click on item `index` of "Select Group &Only" (0: "AllData"; n: group n), handler `geh`:
// the selection and its status text.
void geh(Program& p, Ui& ui, size_t index);

// Runs the group item named by a caption path ("DataMatrix", "Select Group Only", caption as
// shown; accelerator marks and letter case ignored). False when the path names no group item.
bool RunGroupMenuItem(Program& p, Ui& ui, const std::vector<std::string>& captions);

// Makes the whole data set current again (all individuals, all loci), so that a command that
// replaces the data set never leaves a reserve of another data set behind. True when a
// selection was ended.
bool EndSelection(Program& p, Ui& ui);

// Removes the loci of the current data set that meet `remove` and returns their number. While a
// group is selected the loci are judged on the group's individuals, and the same loci leave the
// group's reserve, so returning to AllData later gives the whole data set without them. Nothing
// (after a message) when the counts do not add up or the reserve does not fit the selection.
std::optional<uint32_t> RemoveLociOfCurrent(Program& p, const RemovalCriterion& remove,
                                            Reporter& reporter);

// The full name of the selected group, empty while the whole data set (AllData) is current.
std::string SelectedGroupName(const Program& p);

// Selects AllData (the whole data set of individuals; an applied locus set stays), noted as a
// change of the selection.
void ReturnToAllData(Program& p, Reporter& reporter);

// The submenu: "AllData", then one item per group after AllData with its display name. Every
// command that changes GroupList (a load, an import, the Group Manager's "OK", a change of
// groups by a removal) calls it, so the menu always offers the groups of the list.
void RebuildGroupMenu(Program& p, Ui& ui);

// Applies locus set `next` after `previous` (the Group Manager after "OK").
void ApplyLocusSet(Program& p, Ui& ui, uint32_t previous, uint32_t next);

}  // namespace velk
