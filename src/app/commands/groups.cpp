// "&DataMatrix" commands on groups and locus sets: the "AllData" item of "Select Group &Only"
// (the group items are added at run time, see group_selection.h).
#include "app/group_selection.h"
#include "app/menu.h"

namespace velk {

namespace {

void SelectAllData(Program& p, Ui& ui) { geh(p, ui, 0); }

}  // namespace

void RegisterGroupCommands(Registry& r) {
  const std::string d = "&DataMatrix > ";
  r[d + "Select Group &Only > AllData"] = SelectAllData;
}

}  // namespace velk
