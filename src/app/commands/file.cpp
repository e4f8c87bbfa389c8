// "&File" commands of the shell: choosing the output file names, the log toggle and "E&xit".
#include <ctime>
#include <filesystem>

#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "app/startup.h"
#include "util/errors.h"

namespace velk {

namespace {

constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr const char* kTreeFilter = "Phylip/Newick Tree File (*.ph)|*.ph";
constexpr const char* kTreeFilterAll = "Phylip/Newick Tree File (*.ph)|*.ph|All Files (*.*)|*.*";

std::string ProgramFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// One of the five "Select File &Names" commands: a file dialog that only chooses a name.
struct FileChoice {
  std::string Settings::*setting;
  const char* title;   // empty: the toolkit's own
  const char* filter;
  bool in_program_folder;
  const char* status;  // followed by the name chosen
  bool read = false;   // a file the program reads: an open dialog, which asks about no overwrite
};

constexpr FileChoice kChoices[] = {
    {&Settings::AnalysisFileName, "", kTextFilter, false, "Analysis Output File set to "},
    {&Settings::TreeFileName, "", kTreeFilter, false, "Tree Output File set to "},
    {&Settings::ConsensusInFileName, "Select Consensus Input Tree File...", kTreeFilterAll, true,
     "Consensus Input Tree File set to: ", true},
    {&Settings::ConsensusOutFileName, "Select Consensus Tree Output File...", kTreeFilterAll,
     true, "Consensus Tree Output File set to: "},
    {&Settings::LogFileName, "Select Log File...", kTextFilter, true, "Selected Log File: "},
};

// Asks for a file name; on OK stores it and writes the status text. The file is not touched.
template <int K>
void ChooseFile(Program& p, Ui& ui) {
  const FileChoice& c = kChoices[K];
  if (c.setting == &Settings::LogFileName && p.LoggingOn) {
    ErrorMessage(ui, "You cannot change the log file while logging to that file is enabled!");
    return;
  }
  std::string& name = p.settings.*c.setting;
  FileDialogRequest req;
  req.save = !c.read;
  req.overwrite_prompt = !c.read;
  req.title = c.title;
  req.filter = c.filter;
  if (c.in_program_folder) req.initial_dir = ProgramFolder();
  req.initial_name = name;
  std::optional<std::string> chosen = ui.FileDialog(req);
  if (!chosen) return;
  name = *chosen;
  StatusMessage(p, ui, c.status + name);
}

std::string Now(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

void SetLogCaption(Program& p, Ui& ui, const std::string& caption) {
  const std::string old = p.log_caption;
  p.log_caption = caption;
  ui.MenuCaptionChanged(old, caption);
}

void ToggleLog(Program& p, Ui& ui) {
  if (!p.LoggingOn) {
    const std::string& name = p.settings.LogFileName;
    // ConfirmAppend creates a missing file empty; a rewrite truncates an existing one.
    const bool rewrite = ConfirmAppend(ui, name);
    p.log.open(name, std::ios::binary | (rewrite ? std::ios::trunc : std::ios::app));
    if (!p.log) {
      p.log.clear();
      throw IoErrorFromErrno("Cannot open " + name);
    }
    p.LoggingOn = true;
    SetLogCaption(p, ui, "Turn log off");
    StatusMessage(p, ui, "Started Logging on " + Now("%x") + " at " + Now("%X"));
  } else {
    SetLogCaption(p, ui, "Turn log on");
    StatusMessage(p, ui, "Stopped Logging on " + Now("%x") + " at " + Now("%X"));
    p.log.close();
    p.LoggingOn = false;
  }
}

void Exit(Program& p, Ui& ui) { ExitProgram(p, ui); }

}  // namespace

void RegisterFileCommands(Registry& r) {
  const std::string names = "&File > Select File &Names > ";
  r[names + "Select &Analysis Output File"] = ChooseFile<0>;
  r[names + "Select &Tree Output File"] = ChooseFile<1>;
  r[names + "Select Consensus Tree Input File"] = ChooseFile<2>;
  r[names + "Select Consensus Tree Output File"] = ChooseFile<3>;
  r[names + "Select Log File"] = ChooseFile<4>;
  r["&File > &Turn log on"] = ToggleLog;
  r["&File > E&xit"] = Exit;
}

}  // namespace velk
