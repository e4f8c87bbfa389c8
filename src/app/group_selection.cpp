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
  const int16_t before = p.data.CurrentGroup;
  SelectGroup(p.data, p.GroupList, static_cast<uint16_t>(index), reporter);
  if (p.data.CurrentGroup != before) ++p.selection_serial;
  const std::string text = index == 0 ? "Entire data set (AllData) selected"
                                      : "Group selected: " + p.GroupList[index].Name;
  StatusMessage(p, ui, text);
  if (p.data.CurrentGroup != before) NoteFilter(p, text);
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
  ++p.selection_serial;
  StatusMessage(p, ui, "Entire data set (AllData) selected");
  NoteFilter(p, "Entire data set (AllData) selected");
  return true;
}

void RebuildGroupMenu(Program& p, Ui& ui) {
  p.GroupMenuItems.clear();
  for (size_t k = 1; k < p.GroupList.size(); ++k)
    p.GroupMenuItems.push_back(DisplayName(p.GroupList[k].Name, p.settings.ShowFullDataPath));
  ui.GroupMenuChanged(p.GroupMenuItems);
}

void ApplyLocusSet(Program& p, Ui& ui, uint16_t previous, uint16_t next) {
  UiReporter reporter(ui);
  if (SelectLocusSet(p.data, p.LocusSetList, p.CurrentLocusSet, previous, next, reporter) &&
      previous != next) {
    ++p.selection_serial;
    if (next < p.LocusSetList.size())
      NoteFilter(p, "Locus set selected: " + p.LocusSetList[next].Name);
  }
}

}  // namespace velk
