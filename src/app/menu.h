// The whole menu of the main window as one table: caption paths, separators, the data guard and
// the handler. The Qt window builds its menu bar from it; the batch runner finds commands in it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/ui.h"

namespace velk {

// What a command does when no data set is loaded.
enum class Guard {
  None,    // no test
  Bang,    // "No data loaded!"
  Plain,   // "No data loaded"
  Silent,  // stops without a message
};

using Handler = void (*)(Program&, Ui&);

struct MenuEntry {
  std::vector<std::string> path;  // captions with their "&"; the last is the item
  Guard guard = Guard::None;
  bool separator = false;  // a "-" line; path holds its menu only
  bool hidden = false;     // reachable from scripts, not shown in the menu bar
  std::string alt_caption;  // a second caption the item may carry (the log toggle)
  Handler handler = nullptr;  // nullptr: not built yet, shown disabled

  std::string Key() const;  // captions joined with " > "
};

// Every entry in menu order; submenu items follow their submenu. Handlers are filled in by the
// command modules' Register functions.
const std::vector<MenuEntry>& MenuTable();

// A caption without its "&" accelerator marks.
std::string StripAccel(const std::string& caption);

// Finds the entry whose caption path matches `captions` (accelerator marks and letter case
// ignored); nullptr when there is none.
const MenuEntry* FindCommand(const std::vector<std::string>& captions);

// Runs a command: its guard, then its handler. File errors, and any other exception the handler
// lets pass (its own or one carried back from a worker thread), end the command with an "Error"
// box; none ends the program.
// Returns false when the command has no handler.
bool RunCommand(Program& p, Ui& ui, const MenuEntry& entry);

// Handler registration, one function per command module.
using Registry = std::map<std::string, Handler>;  // key: MenuEntry::Key()
void RegisterFileCommands(Registry& r);
void RegisterViewCommands(Registry& r);
void RegisterDataFileCommands(Registry& r);
void RegisterImportCommands(Registry& r);
void RegisterDataMatrixCommands(Registry& r);
void RegisterStatisticsCommands(Registry& r);
void RegisterSimilarityCommands(Registry& r);
void RegisterTreeCommands(Registry& r);
void RegisterShannonCommands(Registry& r);
void RegisterAmovaCommands(Registry& r);
void RegisterPhiptCommands(Registry& r);
void RegisterHelpCommands(Registry& r);
void RegisterExportCommands(Registry& r);
void RegisterTreeLineCommands(Registry& r);
void RegisterGroupCommands(Registry& r);
void RegisterConsensusCommands(Registry& r);
void RegisterReplicateCommands(Registry& r);
void RegisterRSupportCommands(Registry& r);
void RegisterRecordCommands(Registry& r);
void RegisterQualityCommands(Registry& r);
void RegisterGeneDiversityCommands(Registry& r);
void RegisterReplicateCloneCommands(Registry& r);

}  // namespace velk
