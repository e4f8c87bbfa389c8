// The Group Manager under velk-batch: one `fields` line holds the person's actions in order.
// Controls take values (ComboBox1=AllData/Pop1, ListBox1=I1,I3, Edit1=Pop1, CheckListBox1=0110,
// CheckBox1=false), buttons are pressed with BUTTON=press (Button1 ... Button8, OKBtn, CancelBtn).
#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/batch/scripted_ui.h"
#include "app/group_manager.h"

namespace velk {

namespace {

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// An item by its caption, else by its index from 0; -1 when neither.
int FindItem(const std::vector<std::string>& items, const std::string& value) {
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k] == value) return static_cast<int>(k);
  int index = -1;
  auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
  if (ec == std::errc() && ptr == value.data() + value.size() && index >= 0 &&
      index < static_cast<int>(items.size()))
    return index;
  return -1;
}

// Selects the named items of a list (each name selects its first item not yet selected).
bool SelectItems(const std::vector<std::string>& items, std::vector<bool>& selected,
                 const std::string& value) {
  selected.assign(items.size(), false);
  for (const auto& name : SplitCommas(value)) {
    int k = -1;
    for (size_t j = 0; j < items.size() && k < 0; ++j)
      if (items[j] == name && !selected[j]) k = static_cast<int>(j);
    if (k < 0) k = FindItem(items, name);
    if (k < 0) return false;
    selected[static_cast<size_t>(k)] = true;
  }
  return true;
}

// Runs one action; returns an error text, empty on success. `closed` is set by OKBtn/CancelBtn.
std::string Act(GroupManager& m, const std::string& name, const std::string& value, bool& closed) {
  const auto wrong = [&] { return "value of the wrong form for " + name + ": " + value; };
  if (name == "ComboBox1" || name == "ComboBox2") {
    const bool groups = name == "ComboBox1";
    const int k = FindItem(groups ? m.ComboBox1Items : m.ComboBox2Items, value);
    if (k < 0) return wrong();
    groups ? m.NewGrpSlection(k) : m.NewLocSelection(k);
  } else if (name == "CheckBox1") {
    if (value != "true" && value != "false") return wrong();
    m.CheckBox1 = value == "true";
    m.TogglePathFormat();
  } else if (name == "ListBox1") {
    if (!SelectItems(m.ListBox1, m.ListBox1Selected, value)) return wrong();
  } else if (name == "ListBox2") {
    if (!SelectItems(m.ListBox2, m.ListBox2Selected, value)) return wrong();
  } else if (name == "Edit1") {
    m.Edit1 = value;
  } else if (name == "Edit2") {
    m.Edit2 = value;
  } else if (name == "CheckListBox1") {
    if (value.size() != m.CheckListBox1.size() ||
        value.find_first_not_of("01") != std::string::npos)
      return wrong();
    for (size_t k = 0; k < value.size(); ++k) m.CheckListBox1Checked[k] = value[k] == '1';
    m.LocNoRedo();
  } else {
    using Press = void (GroupManager::*)();
    static const std::pair<const char*, Press> buttons[] = {
        {"Button1", &GroupManager::Button1Click}, {"Button2", &GroupManager::Button2Click},
        {"Button3", &GroupManager::Button3Click}, {"Button4", &GroupManager::Button4Click},
        {"Button5", &GroupManager::Button5Click}, {"Button6", &GroupManager::Button6Click},
        {"Button7", &GroupManager::Button7Click}, {"Button8", &GroupManager::Button8Click},
        {"OKBtn", &GroupManager::OKBtnClick},     {"CancelBtn", &GroupManager::CancelBtnClick},
    };
    const auto* b = std::find_if(std::begin(buttons), std::end(buttons),
                                 [&](const auto& e) { return name == e.first; });
    if (b == std::end(buttons)) return "no control " + name + " in \"Group Manager\"";
    if (value != "press") return wrong();
    (m.*(b->second))();
    closed = name == "OKBtn" || name == "CancelBtn";
  }
  return {};
}

}  // namespace

void ScriptedUi::ShowGroupManager(GroupManager& manager) {
  forms_shown_.push_back("Group Manager");
  bool closed = false;
  if (!fields_.empty()) {
    const auto actions = fields_.front();
    fields_.pop_front();
    for (const auto& [name, value] : actions) {
      if (closed) {
        if (field_error_.empty()) field_error_ = name + " after the dialog was closed";
        break;
      }
      const std::string error = Act(manager, name, value, closed);
      if (!error.empty()) {
        if (field_error_.empty()) field_error_ = error;
        // A script that cannot say what it meant changes nothing.
        if (!closed) manager.CancelBtnClick();
        return;
      }
    }
  }
  if (closed) return;
  // Not closed by the actions: a queued OK or Cancel decides, else OK.
  bool ok = true;
  if (!answers_.empty() && (answers_.front() == Answer::OK || answers_.front() == Answer::Cancel)) {
    ok = answers_.front() == Answer::OK;
    answers_.pop_front();
  }
  ok ? manager.OKBtnClick() : manager.CancelBtnClick();
}

}  // namespace velk
