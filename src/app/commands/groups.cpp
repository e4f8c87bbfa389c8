// "&DataMatrix" commands on groups and locus sets: "&Group Manager", the "AllData" item of
// "Select Group &Only" (the group items are added at run time, see group_selection.h) and the
// group-based band profiles.
#include <algorithm>
#include <optional>

#include "app/commands/ttests.h"
#include "app/group_manager.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/run_record.h"
#include "core/profiles.h"
#include "core/selection.h"

namespace velk {

namespace {

void SelectAllData(Program& p, Ui& ui) { geh(p, ui, 0); }

// After "OK" the group list may have lost entries: the selected group keeps its selection under
// its new index, or, when it was deleted (or made anew with other members), the whole data set
// comes back.
void FollowSelectedGroup(Program& p, Ui& ui, const dsfilterrec& selected) {
  if (p.data.CurrentGroup == 0) return;
  for (size_t k = 1; k < p.GroupList.size(); ++k) {
    if (p.GroupList[k].Name == selected.Name && p.GroupList[k].Members == selected.Members) {
      p.data.CurrentGroup = static_cast<int32_t>(k);
      return;
    }
  }
  UiReporter reporter(ui);
  ReturnToAllData(p, reporter);
  StatusMessage(p, ui, kAllDataSelected);
}

// "&Group Manager" (Groups1Click).
void Groups1Click(Program& p, Ui& ui) {
  UiReporter reporter(ui);
  if (p.GroupList.empty()) BuildAllData(p.GroupList, p.data, p.ManagerGroup, reporter);
  if (p.LocusSetList.empty()) BuildAllLoci(p.LocusSetList, p.data, p.CurrentLocusSet, reporter);
  if (p.LocusSetList.empty()) return;  // the labels do not fit the data: nothing to manage
  StatusMessage(p, ui, "Calling Group Manager");
  const uint32_t previous = p.CurrentLocusSet;
  const size_t current_group = static_cast<size_t>(p.data.CurrentGroup);
  const dsfilterrec selected =
      current_group < p.GroupList.size() ? p.GroupList[current_group] : dsfilterrec();

  GroupManager manager(p, ui);
  manager.Open();
  ui.ShowGroupManager(manager);
  if (manager.ManagerCancelled) return;
  if (manager.ModalResult == 1) FollowSelectedGroup(p, ui, selected);
  if (p.CurrentLocusSet != previous) ApplyLocusSet(p, ui, previous, p.CurrentLocusSet);
  // The mark names what is applied now, also when applying was refused.
  p.MarkedLocusSet = p.CurrentLocusSet;
  RebuildGroupMenu(p, ui);
}

using ProfileFn = std::vector<uint8_t> (*)(const std::vector<uint8_t>&, uint16_t, uint32_t);

// One profile per group after AllData becomes the whole data set, named by the groups' short
// names. A group whose selection fails stops the command with its message, the data set whole.
void BandProfiles(Program& p, Ui& ui, ProfileFn profile, const std::string& caption,
                  const std::string& text, const std::string& status) {
  if (!p.data.DataLoaded || p.GroupList.size() <= 1) return;
  UiReporter reporter(ui);
  if (p.data.CurrentGroup != 0) ReturnToAllData(p, reporter);
  DataSet& d = p.data;
  // The profiles become individuals: at most kMaxCount of them.
  const size_t groups = std::min<size_t>(p.GroupList.size() - 1, kMaxCount);
  std::vector<uint8_t> matrix(groups * d.LocusCount);
  LabelList names;
  for (size_t g = 1; g <= groups; ++g) {
    std::optional<SubMatrix> sub = SelGrpOnly(d.DataMatrix, p.GroupList, g, d.IndivLabels,
                                              d.IndivCount, d.LocusCount, reporter);
    if (!sub) return;
    const std::vector<uint8_t> cells =
        profile(sub->matrix, static_cast<uint16_t>(sub->count), d.LocusCount);
    for (size_t l = 0; l < d.LocusCount; ++l) matrix[l * groups + (g - 1)] = cells[l];
    names.push_back(Str20(ShortName(p.GroupList[g].Name)));
  }
  d.DataMatrix = std::move(matrix);
  d.IndivLabels = std::move(names);
  d.IndivCount = static_cast<uint16_t>(groups);
  // The profiles are now the whole data set: a locus reserve of the old individuals would not
  // fit them, so the loci of an applied set become the profiles' loci.
  if (p.CurrentLocusSet != 0) {
    std::vector<uint8_t>().swap(d.LociFullMatrix);
    ClearLabels(d.LociFullLocusLabels);
    d.LociFullLocusCount = 0;
    p.CurrentLocusSet = 0;
    p.MarkedLocusSet = 0;
  }
  SelectionChanged(p, status);
  AskMessage(ui, text, caption, Buttons::OK);
  StatusMessage(p, ui, status);
}

void AdditiveBandProfile1Click(Program& p, Ui& ui) {
  BandProfiles(p, ui, AdditiveProfile, "Additive Band Profile",
               "EXPERIMENTAL: Additive Band Profile generated. This is now your current "
               "datamatrix (AllData)",
               "Generated Additive Band Profile");
}

void FixedBandProfile1Click(Program& p, Ui& ui) {
  BandProfiles(p, ui, FixedProfile, "Fixed Band Profile",
               "EXPERIMENTAL: Fixed Band Profile generated. This is now your current datamatrix "
               "(AllData)",
               "Generated Fixed Band Profile");
}

}  // namespace

void RegisterGroupCommands(Registry& r) {
  const std::string d = "&DataMatrix > ";
  r[d + "&Group Manager"] = Groups1Click;
  r[d + "Select Group &Only > AllData"] = SelectAllData;
  r[d + "Group-based &Profiles > &Additive Band Profile"] = AdditiveBandProfile1Click;
  r[d + "Group-based &Profiles > &Fixed Band Profile"] = FixedBandProfile1Click;
  r["&Replicate Analyses > Shannon &t-tests"] = tests1Click;
}

}  // namespace velk
