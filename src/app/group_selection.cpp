/*
 * Connects menu items and commands to the core selection functions. geh and RunGroupMenuItem
 * select a group, and EndSelection and ReturnToAllData go back to the whole data set.
 * ApplyLocusSet applies a locus set. RemoveLociOfCurrent drops loci from both the current matrix
 * and the full matrix kept aside while a group is selected. RebuildGroupMenu fills
 * p.GroupMenuItems from GroupList entries 1 onward, so menu item k names group k + 1, which
 * RunGroupMenuItem relies on.
 */
#include "app/group_selection.h"

#include <algorithm>
#include <cctype>

#include "app/menu.h"
#include "app/messages.h"
#include "app/run_record.h"
#include "core/matrix_view.h"
#include "core/selection.h"

namespace velk {

namespace {

std::string Plain(const std::string& caption) {
  // Matching ignores accelerator marks and letter case, so "&DataMatrix" equals "datamatrix".
  std::string s = StripAccel(caption);
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void geh(Program& p, Ui& ui, size_t index) {
  if (!p.data.DataLoaded) return;
  // An item left over from an earlier list names no group.
  if (index > 0 && index >= p.GroupList.size()) return;
  UiReporter reporter(ui);
  const int32_t before = p.data.CurrentGroup;
  SelectGroup(p.data, p.GroupList, static_cast<uint32_t>(index), reporter);
  const std::string text =
      index == 0 ? kAllDataSelected : "Group selected: " + p.GroupList[index].Name;
  // Only a real change is reported as a selection change; the status text is shown even when the
  // same group is chosen again.
  if (p.data.CurrentGroup != before) SelectionChanged(p, text);
  StatusMessage(p, ui, text);
}

bool RunGroupMenuItem(Program& p, Ui& ui, const std::vector<std::string>& captions) {
  if (captions.size() != 3 || Plain(captions[0]) != "datamatrix" ||
      Plain(captions[1]) != "select group only")
    return false;
  const std::string wanted = Plain(captions[2]);
  for (size_t k = 0; k < p.GroupMenuItems.size(); ++k) {
    if (Plain(p.GroupMenuItems[k]) == wanted) {
      // GroupMenuItems leaves out AllData, so item k is group k + 1; the first item whose name
      // matches wins.
      geh(p, ui, k + 1);
      return true;
    }
  }
  return false;
}

bool EndSelection(Program& p, Ui& ui) {
  const bool group = p.data.CurrentGroup != 0;
  const bool loci = p.CurrentLocusSet != 0;
  if (!group && !loci) return false;
  UiReporter reporter(ui);
  if (group) SelectGroup(p.data, p.GroupList, 0, reporter);
  // The locus set goes from the current one to 0 (AllLoci), after the group has returned to
  // AllData.
  if (loci)
    SelectLocusSet(p.data, p.LocusSetList, p.CurrentLocusSet, p.CurrentLocusSet, 0, reporter);
  SelectionChanged(p, kAllDataSelected);
  StatusMessage(p, ui, kAllDataSelected);
  return true;
}

namespace {

// The matrix without the loci marked in `removed`, `n` individuals a locus.
std::vector<uint8_t> WithoutLoci(const std::vector<uint8_t>& matrix, size_t n,
                                 const std::vector<bool>& removed) {
  // The matrix is stored locus by locus with `n` bytes each. For n = 3 and removed [false, true,
  // false], bytes 0–2 and 6–8 are kept. The caller must ensure the matrix holds at least
  // removed.size() × n bytes.
  std::vector<uint8_t> kept;
  kept.reserve(matrix.size());
  for (size_t l = 0; l < removed.size(); ++l)
    if (!removed[l]) kept.insert(kept.end(), matrix.begin() + l * n, matrix.begin() + (l + 1) * n);
  return kept;
}

}  // namespace

std::string SelectedGroupName(const Program& p) {
  const auto g = static_cast<size_t>(p.data.CurrentGroup);
  if (g == 0) return {};
  return g < p.GroupList.size() ? p.GroupList[g].Name : "number " + std::to_string(g);
}

std::optional<uint32_t> RemoveLociOfCurrent(Program& p, const RemovalCriterion& remove,
                                            Reporter& reporter) {
  DataSet& d = p.data;
  // With AllData current there is no reserve to keep in step, so the core removal handles it.
  if (d.CurrentGroup == 0) return RemoveUnits(d, Dimension::Loci, remove, reporter);
  const size_t L = d.LocusCount;
  // Both matrices must be exactly individuals × loci, or cutting them into locus blocks would
  // misalign.
  if (d.FullMatrix.size() != static_cast<size_t>(d.FullIndivCount) * L ||
      d.DataMatrix.size() != static_cast<size_t>(d.IndivCount) * L) {
    reporter.Error("Loci cannot be removed while the group " + SelectedGroupName(p) +
                   " is selected: the whole data set kept aside does not fit it. Select "
                   "\"AllData\" under \"Select Group Only\" first.");
    return std::nullopt;
  }
  const std::vector<UnitCounts> units = CountUnits(ViewOf(d), Dimension::Loci);
  std::vector<bool> removed(L);
  uint32_t r = 0;
  for (size_t l = 0; l < L; ++l) {
    const UnitCounts& u = units[l];
    // The c1, c0 and c9 counts of each locus, taken on the group's individuals, must sum to its
    // `other` count, or nothing is removed.
    if (u.c1 + u.c0 + u.c9 != u.other) {
      reporter.Error("Data matrix error.");
      return std::nullopt;
    }
    removed[l] = remove(u);
    r += removed[l];
  }
  LabelList labels;
  for (size_t l = 0; l < L && l < d.LocusLabels.size(); ++l)
    if (!removed[l]) labels.push_back(d.LocusLabels[l]);
  std::vector<uint8_t> current = WithoutLoci(d.DataMatrix, d.IndivCount, removed);
  // The same mask cuts the full matrix, so returning to AllData later gives the whole data set
  // without these loci.
  std::vector<uint8_t> full = WithoutLoci(d.FullMatrix, d.FullIndivCount, removed);
  d.DataMatrix = std::move(current);
  d.FullMatrix = std::move(full);
  d.LocusLabels = std::move(labels);
  d.LocusCount = static_cast<uint16_t>(L - r);
  return r;
}

void ReturnToAllData(Program& p, Reporter& reporter) {
  // Only the individuals change; any applied locus set stays.
  SelectGroup(p.data, p.GroupList, 0, reporter);
  SelectionChanged(p, kAllDataSelected);
}

void RebuildGroupMenu(Program& p, Ui& ui) {
  p.GroupMenuItems.clear();
  // Starting at 1 leaves AllData out of the list; names follow the full-path setting.
  for (size_t k = 1; k < p.GroupList.size(); ++k)
    p.GroupMenuItems.push_back(DisplayName(p.GroupList[k].Name, p.settings.ShowFullDataPath));
  ui.GroupMenuChanged(p.GroupMenuItems);
}

void ApplyLocusSet(Program& p, Ui& ui, uint32_t previous, uint32_t next) {
  UiReporter reporter(ui);
  // A change is noted only when the core selection succeeds and the index really changes; an index
  // past the list gives an empty note.
  if (SelectLocusSet(p.data, p.LocusSetList, p.CurrentLocusSet, previous, next, reporter) &&
      previous != next)
    SelectionChanged(p, next < p.LocusSetList.size()
                            ? "Locus set selected: " + p.LocusSetList[next].Name
                            : std::string());
}

}  // namespace velk
