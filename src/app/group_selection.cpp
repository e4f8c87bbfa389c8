#include "app/group_selection.h"

#include <algorithm>
#include <cctype>

#include "app/menu.h"
#include "app/messages.h"
#include "app/run_record.h"
#include "core/selection.h"

namespace velk {

namespace {

std::string Plain(const std::string& caption) {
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
  if (loci)
    SelectLocusSet(p.data, p.LocusSetList, p.CurrentLocusSet, p.CurrentLocusSet, 0, reporter);
  SelectionChanged(p, kAllDataSelected);
  StatusMessage(p, ui, kAllDataSelected);
  return true;
}

void ReturnToAllData(Program& p, Reporter& reporter) {
  SelectGroup(p.data, p.GroupList, 0, reporter);
  SelectionChanged(p, kAllDataSelected);
}

void RebuildGroupMenu(Program& p, Ui& ui) {
  p.GroupMenuItems.clear();
  for (size_t k = 1; k < p.GroupList.size(); ++k)
    p.GroupMenuItems.push_back(DisplayName(p.GroupList[k].Name, p.settings.ShowFullDataPath));
  ui.GroupMenuChanged(p.GroupMenuItems);
}

void ApplyLocusSet(Program& p, Ui& ui, uint32_t previous, uint32_t next) {
  UiReporter reporter(ui);
  if (SelectLocusSet(p.data, p.LocusSetList, p.CurrentLocusSet, previous, next, reporter) &&
      previous != next)
    SelectionChanged(p, next < p.LocusSetList.size()
                            ? "Locus set selected: " + p.LocusSetList[next].Name
                            : std::string());
}

}  // namespace velk
