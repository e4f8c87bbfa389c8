/*
 * Builds the main window's menu as one table, once, on the first call to MenuTable, and runs its
 * commands. BuildTable lists every entry in menu order through Item and Separator. It then lets
 * each command module fill a Registry keyed by MenuEntry::Key and moves each handler onto the
 * entry whose caption path gives that key. FindCommand looks entries up by captions, ignoring
 * accelerator marks and letter case. RunCommand applies an entry's data guard before it calls the
 * handler and turns any exception into an error box.
 */
#include "app/menu.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "app/messages.h"
#include "util/errors.h"

namespace velk {

namespace {

MenuEntry Item(std::vector<std::string> path, Guard guard = Guard::None) {
  MenuEntry e;
  e.path = std::move(path);
  e.guard = guard;
  return e;
}

// A separator carries only the path of the menu it sits in; {"&Analysis", "Po&pulation Genetics"},
// for example, puts one inside that submenu.
MenuEntry Separator(std::vector<std::string> menu) {
  MenuEntry e;
  e.path = std::move(menu);
  e.separator = true;
  return e;
}

std::vector<MenuEntry> BuildTable() {
  const Guard B = Guard::Bang, P = Guard::Plain, S = Guard::Silent;
  // Captions keep their "&" marks because the keys built from them must equal the keys the
  // Register functions use.
  const std::string F = "&File", D = "&DataMatrix", A = "&Analysis", T = "&Trees",
                    R = "&Replicate Analyses", O = "&Options", H = "&Help";
  const std::string names = "Select File &Names", exp = "&Export", freq = "&Frequency Statistics",
                    rind = "Remove &Individuals...", rloc = "Remove &Loci...",
                    grp = "Select Group &Only", prof = "Group-based &Profiles", imp = "&Import",
                    pg = "Po&pulation Genetics";
  // Each entry names its menu by its first caption, so the entries after "&Help" still belong to
  // "&File", "&DataMatrix", "&Analysis" and "&Trees".
  std::vector<MenuEntry> t = {
      Item({F, "&Load"}),
      Item({F, imp, "&Table (CSV, TSV)..."}),
      Item({F, imp, "&Marker Report (Sequencing, Presence/Absence)..."}),
      Item({F, imp, "&GenAlEx (Binary, CSV)..."}),
      Item({F, imp, "&Structure (Dominant)..."}),
      Item({F, imp, "&FSTAT (Binary)..."}),
      Item({F, "&Save DataMatrix"}),
      Item({F, names, "Select &Analysis Output File"}),
      Item({F, names, "Select &Tree Output File"}),
      Item({F, names, "Select Consensus Tree Input File"}),
      Item({F, names, "Select Consensus Tree Output File"}),
      Item({F, names, "Select Log File"}),
      Item({F, exp, "&Nexus"}, B),
      Item({F, exp, "&Arlequin Project"}, B),
      Item({F, exp, "&GenePop"}, B),
      Item({F, exp, "NTS&yspc"}, B),
      Item({F, exp, "List of &OTUs"}, B),
      Item({F, exp, "SynTa&x"}, B),
      Item({F, exp, "&hindex"}, B),
      Item({F, exp, "&Structure"}, B),
      Item({F, exp, "Hic&kory (Nexus)"}, B),
      Item({F, "&Turn log on"}),
      Item({F, "E&xit"}),
      Item({D, "Restore &Original Matrix"}, B),
      Item({D, "Matrix &Statistics"}, P),
      Item({D, freq, "Frequencies per &Individuals"}, B),
      Item({D, freq, "Frequency per &Loci"}, B),
      Item({D, "&Missing Data Statistics"}, B),
      Item({D, "&Replace Missing Data"}, B),
      Item({D, rind, "With &Missing Data..."}, B),
      Item({D, rind, "With Band Frequency &Below..."}, B),
      Item({D, rind, "With Band Frequency Abo&ve..."}, B),
      Item({D, rloc, "With &Missing Data..."}, B),
      Item({D, rloc, "Mo&nomorphic..."}, B),
      Item({D, rloc, "Monomorphic &Absences..."}, B),
      Item({D, rloc, "Monomorphic &Presences"}, B),
      Item({D, rloc, "With Band Frequency &Below..."}, B),
      Item({D, rloc, "With Band Frequency Abo&ve..."}, B),
      Item({D, rloc, "With mo&re Missing Data than Presences"}, B),
      Separator({D}),
      Item({D, "&Group Manager"}, B),
      Item({D, grp, "AllData"}, S),
      Item({D, prof, "&Additive Band Profile"}, S),
      Item({D, prof, "&Fixed Band Profile"}, S),
      Item({A, "Stan&dard Similarity"}, B),
      Item({A, "Mi&nimum Similarity"}, B),
      Item({A, "Ma&ximum Similarity"}, B),
      Item({A, "&Average Similarity"}, B),
      Separator({A}),
      Item({A, "&Shannon's Index"}, P),
      Separator({A}),
      Item({A, "A&MOVA..."}, B),
      Item({T, "&UPGMA (multifurcating)"}),
      Separator({T}),
      Item({T, "Strict Consensus"}),
      Item({T, "Majority Rule Consensus"}),
      Item({T, "Test NJ"}),
      Item({R, "Bootstrap Shannon's &Variance (SH+RMD)"}, P),
      Separator({R}),
      Item({R, "Bootstrap Std. &Jaccard Tree (BS+RMD)"}, B),
      Item({R, "Multiple &Avg. Jacc. Trees (TR+JC)"}),
      Item({R, "&Bootstrap Avg. Jacc. Trees (BS+JC)"}),
      Separator({R}),
      Item({R, "Estimate &R-support"}, B),
      Item({R, "Shannon &t-tests"}),
      Item({O, "&Missing Data Replacement Settings"}),
      Item({O, "&Shannon Scaling..."}),
      Item({O, "Replicate &Analysis Settings"}),
      Item({O, "MR Consensus And &R-Support Settings"}),
      Item({O, "Similarity &Coefficient Selection"}),
      Separator({O}),
      Item({O, "Tree Line &Ending..."}),
      Item({O, "&Reproducibility Record..."}),
      Item({H, "&About"}),
      Item({H, "&Help"}),
      Separator({F}),
      Item({F, "&View Analysis File"}),
      Separator({D}),
      Item({D, "&View Data Matrix"}),
      Separator({A}),
      Item({A, "&Principal Coordinates (PCoA)"}, B),
      Separator({T}),
      Item({T, "View &Tree File..."}),
      Separator({D}),
      Item({D, "Data &Quality Report"}, B),
      Separator({A}),
      Item({A, pg, "&Gene Diversity and Fst..."}, B),
      Item({A, pg, "&Pairwise PhiPT..."}, B),
      Item({A, pg, "&Mantel Test..."}, B),
      Separator({A, pg}),
      Item({A, pg, "&Reproducibility From Replicates..."}, B),
      Item({A, pg, "&Clone Groups..."}, B),
      Item({A, pg, "Private and Common &Bands..."}, B),
  };
  // FindCommand also accepts "Turn log off" for the log item. "Test NJ" stays in the table, where
  // scripts can find it, but is marked hidden.
  for (auto& e : t) {
    if (e.path.back() == "&Turn log on") e.alt_caption = "Turn log off";
    if (e.path.back() == "Test NJ") e.hidden = true;
  }

  Registry reg;
  RegisterFileCommands(reg);
  RegisterDataFileCommands(reg);
  RegisterImportCommands(reg);
  RegisterDataMatrixCommands(reg);
  RegisterStatisticsCommands(reg);
  RegisterSimilarityCommands(reg);
  RegisterTreeCommands(reg);
  RegisterShannonCommands(reg);
  RegisterAmovaCommands(reg);
  RegisterPhiptCommands(reg);
  RegisterHelpCommands(reg);
  RegisterExportCommands(reg);
  RegisterTreeLineCommands(reg);
  RegisterGroupCommands(reg);
  RegisterConsensusCommands(reg);
  RegisterReplicateCommands(reg);
  RegisterRSupportCommands(reg);
  RegisterViewCommands(reg);
  RegisterRecordCommands(reg);
  RegisterQualityCommands(reg);
  RegisterGeneDiversityCommands(reg);
  RegisterReplicateCloneCommands(reg);
  // Each key that is found is erased, so only the first entry with a given key gets the handler,
  // and whatever remains afterwards names no item. Separators are skipped because their path names
  // a menu, not a command. An entry that no module registered keeps a nullptr handler.
  for (auto& e : t) {
    if (e.separator) continue;
    auto it = reg.find(e.Key());
    if (it != reg.end()) {
      e.handler = it->second;
      reg.erase(it);
    }
  }
  // A registered key that names no menu item is a programming error caught by the tests.
  if (!reg.empty()) throw std::logic_error("handler for unknown menu item: " + reg.begin()->first);
  return t;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char may
// hold as negative values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool SameCaption(const std::string& a, const std::string& b) {
  return Lower(StripAccel(a)) == Lower(StripAccel(b));
}

}  // namespace

// For example, {"&File", "&Export", "&Nexus"} gives "&File > &Export > &Nexus"; the marks stay, so
// registration keys must spell them too.
std::string MenuEntry::Key() const {
  std::string k;
  for (size_t i = 0; i < path.size(); ++i) k += (i ? " > " : "") + path[i];
  return k;
}

// The function-local static is built on the first call and kept until exit; if BuildTable throws,
// the table stays unbuilt and the next call tries again.
const std::vector<MenuEntry>& MenuTable() {
  static const std::vector<MenuEntry> table = BuildTable();
  return table;
}

// A single "&" is dropped and "&&" becomes one "&". For example, "Hic&kory (Nexus)" gives "Hickory
// (Nexus)" and "A && &B" gives "A & B"; a lone "&" at the end is dropped.
std::string StripAccel(const std::string& caption) {
  std::string s;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') s += caption[++i];
      continue;
    }
    s += caption[i];
  }
  return s;
}

// Scans in menu order and returns the first match; hidden entries can be found, separators never.
// The path must have exactly as many captions as given, so {"&File", "&Export"} finds no command.
const MenuEntry* FindCommand(const std::vector<std::string>& captions) {
  for (const auto& e : MenuTable()) {
    if (e.separator || e.path.size() != captions.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < captions.size(); ++i) {
      // The alternate caption counts only for the last caption, so {"file", "turn log off"} finds
      // the log item whichever caption it shows.
      same = SameCaption(e.path[i], captions[i]) ||
             (i + 1 == captions.size() && !e.alt_caption.empty() &&
              SameCaption(e.alt_caption, captions[i]));
    }
    if (same) return &e;
  }
  return nullptr;
}

bool RunCommand(Program& p, Ui& ui, const MenuEntry& entry) {
  // This is the only false result; every other path returns true, whether the command ran, failed
  // or was stopped by its guard.
  if (!entry.handler) return false;
  // The guard is tested only while no data is loaded; under Silent the command ends with no
  // message and the handler is never called.
  if (!p.data.DataLoaded && entry.guard != Guard::None) {
    if (entry.guard == Guard::Bang) ErrorMessage(ui, "No data loaded!");
    if (entry.guard == Guard::Plain) ErrorMessage(ui, "No data loaded");
    return true;
  }
  try {
    entry.handler(p, ui);
  } catch (const IoError& e) {
    ErrorMessage(ui, e.what());
  } catch (const std::bad_alloc&) {
    ErrorMessage(ui, "Not enough memory");
  } catch (const std::exception& e) {
    // A fault inside a computation ends this command, never the program.
    ErrorMessage(ui, "\"" + StripAccel(entry.path.back()) + "\" stopped: " + e.what());
  } catch (...) {
    ErrorMessage(ui, "\"" + StripAccel(entry.path.back()) + "\" stopped by an unknown error.");
  }
  return true;
}

}  // namespace velk
