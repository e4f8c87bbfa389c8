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

// Asks for a file name with a save dialog; on OK stores it and writes the status text.
void ChooseFile(Program& p, Ui& ui, std::string& setting, FileDialogRequest req,
                const std::string& status_prefix) {
  req.save = true;
  req.overwrite_prompt = true;
  std::optional<std::string> chosen = ui.FileDialog(req);
  if (!chosen) return;
  setting = *chosen;
  StatusMessage(p, ui, status_prefix + setting);
}

std::string ProgramFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

void SelectAnalysisFile(Program& p, Ui& ui) {
  FileDialogRequest req;
  req.filter = kTextFilter;
  req.initial_name = p.settings.AnalysisFileName;
  ChooseFile(p, ui, p.settings.AnalysisFileName, req, "Analysis Output File set to ");
}

void SelectTreeFile(Program& p, Ui& ui) {
  FileDialogRequest req;
  req.filter = kTreeFilter;
  req.initial_name = p.settings.TreeFileName;
  ChooseFile(p, ui, p.settings.TreeFileName, req, "Tree Output File set to ");
}

void SelectConsensusInFile(Program& p, Ui& ui) {
  FileDialogRequest req;
  req.title = "Select Consensus Input Tree File...";
  req.filter = kTreeFilterAll;
  req.initial_dir = ProgramFolder();
  req.initial_name = p.settings.ConsensusInFileName;
  ChooseFile(p, ui, p.settings.ConsensusInFileName, req, "Consensus Input Tree File set to: ");
}

void SelectConsensusOutFile(Program& p, Ui& ui) {
  FileDialogRequest req;
  req.title = "Select Consensus Tree Output File...";
  req.filter = kTreeFilterAll;
  req.initial_dir = ProgramFolder();
  req.initial_name = p.settings.ConsensusOutFileName;
  ChooseFile(p, ui, p.settings.ConsensusOutFileName, req, "Consensus Tree Output File set to: ");
}

void SelectLogFile(Program& p, Ui& ui) {
  if (p.LoggingOn) {
    ErrorMessage(ui, "You cannot change the log file while logging to that file is enabled!");
    return;
  }
  FileDialogRequest req;
  req.title = "Select Log File...";
  req.filter = kTextFilter;
  req.initial_dir = ProgramFolder();
  req.initial_name = p.settings.LogFileName;
  ChooseFile(p, ui, p.settings.LogFileName, req, "Selected Log File: ");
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
  r[names + "Select &Analysis Output File"] = SelectAnalysisFile;
  r[names + "Select &Tree Output File"] = SelectTreeFile;
  r[names + "Select Consensus Tree Input File"] = SelectConsensusInFile;
  r[names + "Select Consensus Tree Output File"] = SelectConsensusOutFile;
  r[names + "Select Log File"] = SelectLogFile;
  r["&File > &Turn log on"] = ToggleLog;
  r["&File > E&xit"] = Exit;
}

}  // namespace velk
