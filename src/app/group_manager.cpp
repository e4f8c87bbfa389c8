/*
 * The Group Manager's dialog model. Open takes working copies of the program's group and locus-set
 * lists and fills the control fields. Each handler then reads the selections and texts the view
 * has set, and changes only those copies and fields. OKBtnClick writes the working lists, the
 * dialog group and the marked locus set back into the Program. CancelBtnClick clears the working
 * groups and restores the path setting and locus-set mark saved by Open. Entry 0 of each list
 * (AllData, AllLoci) is the base: it supplies the loci of the check list and neither delete button
 * removes it.
 */
#include "app/group_manager.h"

#include <algorithm>

#include "app/messages.h"

namespace velk {

std::string CountText(size_t n) { return "n= " + std::to_string(n); }

// Builds a new string from every character not in the set, so "My pop.1" becomes "Mypop1"; a name
// made only of such characters comes back empty, which both add buttons reject.
std::string CleanGroupName(const std::string& text) {
  std::string s;
  for (char c : text)
    if (std::string_view(" .:,;=*/\\<>\t\r\n").find(c) == std::string_view::npos) s += c;
  return s;
}

std::string GroupManager::Display(size_t group) const {
  // An index past the working list yields an empty text instead of an out-of-range access.
  if (group >= WorkGroups.size()) return {};
  return DisplayName(WorkGroups[group].Name, p_.settings.ShowFullDataPath);
}

void GroupManager::FillComboBox1() {
  ComboBox1Items.clear();
  for (size_t k = 0; k < WorkGroups.size(); ++k) ComboBox1Items.push_back(Display(k));
}

void GroupManager::FillComboBox2() {
  ComboBox2Items.clear();
  for (const auto& s : WorkLocusSets) ComboBox2Items.push_back(s.Name);
}

// The loci of AllLoci, each checked when it is a member of locus set `set`.
void GroupManager::FillCheckList(size_t set) {
  CheckListBox1.clear();
  CheckListBox1Checked.clear();
  // With no locus sets both lists stay empty; a `set` past the list leaves `members` null, so
  // every locus of AllLoci is shown unchecked.
  if (WorkLocusSets.empty()) return;
  const AStr20* members = set < WorkLocusSets.size() ? &WorkLocusSets[set].Members : nullptr;
  for (const auto& locus : WorkLocusSets[0].Members) {
    CheckListBox1.push_back(locus);
    CheckListBox1Checked.push_back(members && std::find(members->begin(), members->end(), locus) !=
                                                  members->end());
  }
}

void GroupManager::SetListBox1(const AStr20& members) {
  ListBox1.assign(members.begin(), members.end());
  ListBox1Selected.assign(ListBox1.size(), false);
}

void GroupManager::SetListBox2(std::vector<std::string> items) {
  ListBox2 = std::move(items);
  ListBox2Selected.assign(ListBox2.size(), false);
}

void GroupManager::Open() {
  ManagerCancelled = false;
  ModalResult = 0;
  // An index left from lists since replaced shows AllData / AllLoci instead of nothing.
  DialogGroup = p_.ManagerGroup < p_.GroupList.size() ? p_.ManagerGroup : 0;
  DialogLocusSet = p_.CurrentLocusSet < p_.LocusSetList.size() ? p_.CurrentLocusSet : 0;
  // Both are restored by CancelBtnClick, since TogglePathFormat and Button7Click write straight
  // into the Program.
  SavedShowPath = p_.settings.ShowFullDataPath;
  saved_mark_ = p_.MarkedLocusSet;
  CopyFilterList(p_.GroupList, WorkGroups);
  CopyFilterList(p_.LocusSetList, WorkLocusSets);

  CheckBox1 = p_.settings.ShowFullDataPath;
  Label3 = ComboBox1Text = Display(DialogGroup);
  // Guarded because an empty WorkGroups has no entry DialogGroup (0) to read.
  Label6 = CountText(WorkGroups.empty() ? 0 : WorkGroups[DialogGroup].MemberCount);
  Label7 = CountText(0);
  FillComboBox1();
  SetListBox1(WorkGroups.empty() ? AStr20() : WorkGroups[DialogGroup].Members);
  SetListBox2({});
  Edit1.clear();

  if (!WorkLocusSets.empty()) {
    Label12 = CountText(WorkLocusSets[DialogLocusSet].MemberCount);
    Label11 = WorkLocusSets[DialogLocusSet].Name;
    ComboBox2Text = WorkLocusSets[0].Name;
  }
  FillCheckList(DialogLocusSet);
  FillComboBox2();
}

void GroupManager::NewGrpSlection(int index) {
  // The -1 of a typed text and any stale index are ignored, leaving the current group shown.
  if (index < 0 || static_cast<size_t>(index) >= WorkGroups.size()) return;
  DialogGroup = index;
  Label3 = ComboBox1Text = Display(DialogGroup);
  // The pending sub-set was picked from the previous group's members, so it is emptied along with
  // its count.
  SetListBox2({});
  Label7 = CountText(0);
  Label6 = CountText(WorkGroups[DialogGroup].MemberCount);
  SetListBox1(WorkGroups[DialogGroup].Members);
}

void GroupManager::TogglePathFormat() {
  // Written to the Program at once so that Display, which reads the setting, shows the new form.
  p_.settings.ShowFullDataPath = CheckBox1;
  Label3 = Display(DialogGroup);
  FillComboBox1();
  ComboBox1Text = Display(DialogGroup);
}

void GroupManager::Button1Click() {
  // Padding keeps the loop safe if the view left the selection vector shorter than the list.
  ListBox1Selected.resize(ListBox1.size(), false);
  std::vector<std::string> items = ListBox2;
  // Selected members are appended after the items already in ListBox2 and are not checked for
  // duplicates, so moving the same individual twice lists it twice.
  for (size_t k = 0; k < ListBox1.size(); ++k)
    if (ListBox1Selected[k]) items.push_back(ListBox1[k]);
  if (items.size() != ListBox2.size()) {
    std::vector<bool> kept = ListBox2Selected;
    SetListBox2(std::move(items));
    // SetListBox2 unselects everything, so the old items get their selections back and the new
    // ones stay unselected. For example, two items with the first selected plus three moved give
    // [true, false, false, false, false].
    std::copy_n(kept.begin(), std::min(kept.size(), ListBox2Selected.size()),
                ListBox2Selected.begin());
  }
  Label7 = CountText(ListBox2.size());
}

void GroupManager::Button2Click() {
  ListBox2Selected.resize(ListBox2.size(), false);
  std::vector<std::string> kept;
  for (size_t k = 0; k < ListBox2.size(); ++k)
    if (!ListBox2Selected[k]) kept.push_back(ListBox2[k]);
  SetListBox2(std::move(kept));
  Label7 = CountText(ListBox2.size());
}

void GroupManager::Button3Click() {
  if (ListBox2.empty()) return;
  Edit1 = CleanGroupName(Edit1);
  // The new group sits under the group shown in Label3, e.g. "AllData/PopA" for name "PopA".
  const std::string name = Label3 + "/" + Edit1;
  if (Edit1.empty()) {
    ErrorMessage(ui_, "You must enter a name for your group");
    return;
  }
  for (const auto& g : WorkGroups) {
    // The cleaned name is compared with the short name of every working group, not only those
    // under the current one.
    if (ShortName(g.Name) == Edit1) {
      ErrorMessage(ui_, "Proposed group name already exits");
      return;
    }
  }
  dsfilterrec group;
  group.Name = name;
  for (const auto& m : ListBox2) group.Members.push_back(Str20(m));
  // Members keeps every individual, but the count is capped at kMaxLabels.
  group.MemberCount = static_cast<uint32_t>(std::min<size_t>(group.Members.size(), kMaxLabels));
  group.Kind = 1;
  WorkGroups.push_back(std::move(group));

  ComboBox1Items.push_back(Display(WorkGroups.size() - 1));
  // The new group is only appended to the combo list; the dialog stays on the group it was built
  // from.
  ComboBox1Text = Display(DialogGroup);
  Edit1.clear();
  SetListBox2({});
  Label7 = CountText(0);
}

void GroupManager::Button4Click() {
  // Index 0 is AllData, so at least one entry always remains and the reads of WorkGroups[0] below
  // have an entry to read.
  if (DialogGroup == 0) {
    ErrorMessage(ui_,
                 "\"AllData\" cannot be deleted from the Group Manager, because\r\nit is not a "
                 "sub-set of your data-set, but the entire current data-set.");
    return;
  }
  DeleteFilterEntry(WorkGroups, static_cast<size_t>(DialogGroup));
  DialogGroup = 0;
  Label3 = ComboBox1Text = Display(0);
  FillComboBox1();
  SetListBox1(WorkGroups[0].Members);
  SetListBox2({});
  Edit1.clear();
  Label7 = CountText(0);
  Label6 = CountText(WorkGroups[0].MemberCount);
}

void GroupManager::NewLocSelection(int index) {
  if (index < 0 || static_cast<size_t>(index) >= WorkLocusSets.size()) return;
  DialogLocusSet = index;
  Label11 = ComboBox2Text = WorkLocusSets[DialogLocusSet].Name;
  Label12 = CountText(WorkLocusSets[DialogLocusSet].MemberCount);
  FillCheckList(DialogLocusSet);
}

void GroupManager::LocNoRedo() {
  // Shows how many loci are checked for a set not yet added.
  Label12 = CountText(std::count(CheckListBox1Checked.begin(), CheckListBox1Checked.end(), true));
}

void GroupManager::Button8Click() {
  CheckListBox1Checked.assign(CheckListBox1.size(), false);
  Label12 = CountText(0);
}

// The mark is an index into the working list; OKBtnClick makes it current, CancelBtnClick puts
// back the mark saved by Open.
void GroupManager::Button7Click() { p_.MarkedLocusSet = static_cast<uint32_t>(DialogLocusSet); }

void GroupManager::Button5Click() {
  CheckListBox1Checked.resize(CheckListBox1.size(), false);
  if (p_.LocusSetList.empty()) return;
  // Adding with no locus checked does nothing and shows no message.
  if (std::find(CheckListBox1Checked.begin(), CheckListBox1Checked.end(), true) ==
      CheckListBox1Checked.end())
    return;
  const std::string name = CleanGroupName(Edit2);
  if (name.empty()) {
    ErrorMessage(ui_, "You need to provide a valid name for your locus set");
    return;
  }
  for (const auto& s : WorkLocusSets) {
    // Here the check is an exact match on the whole name, unlike the short-name check for groups.
    if (s.Name == name) {
      ErrorMessage(ui_, "Proposed group name already exits");
      return;
    }
  }
  Edit2.clear();
  Label11 = name;
  dsfilterrec set;
  set.Name = name;
  const AStr20& all = p_.LocusSetList[0].Members;
  // Check mark k is matched by position to locus k of the program's entry 0, whereas FillCheckList
  // took the loci from the working entry 0.
  for (size_t k = 0; k < CheckListBox1Checked.size() && k < all.size(); ++k)
    if (CheckListBox1Checked[k]) set.Members.push_back(Str20(all[k]));
  set.MemberCount = static_cast<uint32_t>(std::min<size_t>(set.Members.size(), kMaxLabels));
  set.Kind = 0;
  WorkLocusSets.push_back(std::move(set));
  ComboBox2Items.push_back(name);
}

void GroupManager::Button6Click() {
  if (DialogLocusSet == 0) {
    ErrorMessage(ui_, "\"AllLoci\" cannot be deleted from the Group Manager");
    return;
  }
  DeleteFilterEntry(WorkLocusSets, static_cast<size_t>(DialogLocusSet));
  // The mark follows the sets it counts: a deleted set is no longer applied, and the sets
  // behind it move up by one.
  uint32_t& marked = p_.MarkedLocusSet;
  const auto deleted = static_cast<uint32_t>(DialogLocusSet);
  // Example: with set 3 marked, deleting set 2 moves the mark to 2, deleting set 3 resets it to 0,
  // and deleting set 4 leaves it at 3.
  if (marked == deleted)
    marked = 0;
  else if (marked > deleted)
    --marked;
  DialogLocusSet = 0;
  Label11 = ComboBox2Text = "AllLoci";
  FillComboBox2();
  Label12 = CountText(WorkLocusSets[0].MemberCount);
  // The view returns to AllLoci, whose loci are all members, so every check mark is set.
  CheckListBox1Checked.assign(CheckListBox1.size(), true);
}

void GroupManager::OKBtnClick() {
  CopyFilterList(WorkGroups, p_.GroupList);
  CopyFilterList(WorkLocusSets, p_.LocusSetList);
  p_.ManagerGroup = static_cast<uint32_t>(DialogGroup);
  // The marked set, not the one shown in the combo, becomes the current locus set.
  p_.CurrentLocusSet = p_.MarkedLocusSet;
  ModalResult = 1;
}

void GroupManager::CancelBtnClick() {
  ClearFilterList(WorkGroups);
  p_.settings.ShowFullDataPath = SavedShowPath;
  // A mark made now names a working set that Cancel drops.
  p_.MarkedLocusSet = saved_mark_;
  ManagerCancelled = true;
  ModalResult = 2;
}

}  // namespace velk
