// "&File" commands that read and write the data set: "&Load" and "&Save DataMatrix", with the
// "File Parameter Selection" dialog they share.
#include "app/commands/datafile.h"

#include <filesystem>
#include <optional>
#include <string>

#include "app/commands/quality.h"
#include "app/forms/file_params.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "app/run_record.h"
#include "core/groups.h"
#include "core/reader.h"
#include "core/writer.h"

namespace velk {

namespace {

constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

// The name of the first symbol field left empty among those a command needs; empty when all
// are given. A field left empty would otherwise stand for the NUL character, which is a
// delimiter and matches nothing a person typed.
std::string EmptySymbolField(const Settings& s, bool remarks) {
  const std::pair<char, const char*> fields[] = {
      {s.PresenceSymbol, "Presence"},       {s.AbsenceSymbol, "Absence"},
      {s.AmbiguitySymbol, "Ambiguity"},     {s.OpenRemarkSymbol, "OpenRemark"},
      {s.CloseRemarkSymbol, "CloseRemark"}, {s.EndOfDataSymbol, "EndOfData"},
  };
  for (const auto& [symbol, name] : fields) {
    const bool remark_field = name[0] == 'O' || name[0] == 'C';
    if (symbol == '\0' && (remarks || !remark_field)) return name;
  }
  return {};
}

// A new data set (or none) is in place: whatever was computed from or kept aside of the
// previous one no longer fits it.
void ForgetPreviousDataSet(Program& p) {
  p.ClearSimilarity();
  p.MatrixLabel.clear();
  p.data.DiscardReserves();
  p.CurrentLocusSet = 0;
}

// "&Load".
void Load1Click(Program& p, Ui& ui) {
  FileDialogRequest request;
  request.filter = kTextFilter;
  std::optional<std::string> chosen = ui.FileDialog(request);
  if (!chosen) return;
  const std::string path = *chosen;

  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    AskMessage(ui, "Input file does not exist", "Error", Buttons::OK);
    return;
  }
  if (!ShowFileParameters(p, ui, false)) {
    ErrorMessage(ui, "No data loaded.");
    return;
  }
  if (const std::string field = EmptySymbolField(p.settings, true); !field.empty()) {
    ErrorMessage(ui, "The symbol field \"" + field + "\" is empty. No data loaded.");
    return;
  }

  UiReporter reporter(ui);
  const ReadResult result = ReadDataFile(path, p.settings, p.data, reporter);
  if (result != ReadResult::FailedUnchanged) DataSetReplaced(p, path);
  StatusMessage(p, ui, "Loading File: " + path);
  // The blocks belong to the data block above them: a file whose data was refused does not
  // bring its groups to another data set.
  if (result == ReadResult::Success) {
    if (p.settings.IncludeGroups) {
      ReadGroupsBlock(path, p.GroupList, p.data, p.ManagerGroup, reporter);
      ReadLocusSetsBlock(path, p.LocusSetList, p.data, p.CurrentLocusSet, reporter);
    }
    RebuildGroupMenu(p, ui);
    StatusMessage(p, ui, LoadSummaryText(p.data));
  }
}

// "&Save DataMatrix". The file is written beside the target and renamed over it when complete,
// so a failed save leaves an earlier file as it was.
void SaveDataMatrix(Program& p, Ui& ui) {
  FileDialogRequest request;
  request.save = true;
  request.initial_name = "datafile.txt";
  request.default_ext = "txt";
  request.filter = kTextFilter;
  request.overwrite_prompt = true;
  std::optional<std::string> chosen = ui.FileDialog(request);
  if (!chosen) return;
  const std::string path = *chosen;

  if (!ShowFileParameters(p, ui, true)) return;
  if (const std::string field = EmptySymbolField(p.settings, false); !field.empty()) {
    ErrorMessage(ui, "The symbol field \"" + field + "\" is empty. The data matrix was not saved.");
    return;
  }

  UiReporter reporter(ui);
  ReplacingFile file(path);
  if (!WriteDataFile(file.stream(), p.data, p.settings, reporter)) return;
  if (p.settings.IncludeGroups) {
    WriteGroupsBlock(file.stream(), p.GroupList, reporter);
    WriteLocusSetsBlock(file.stream(), p.LocusSetList, reporter);
  }
  file.Commit();
  StatusMessage(p, ui, "Saving DataMatrix to " + path);
}

}  // namespace

void DataSetReplaced(Program& p, const std::string& path) {
  ForgetPreviousDataSet(p);
  StartRecord(p, path);
}

bool ShowFileParameters(Program& p, Ui& ui, bool saving) {
  TFileParametersDlg dialog;
  dialog.FillFrom(p.settings);
  dialog.AmbiguityNegativeVisible = saving;
  const bool ok = ui.ShowForm(dialog);
  dialog.StoreInto(p.settings);
  return ok;
}

void RegisterDataFileCommands(Registry& r) {
  r["&File > &Load"] = Load1Click;
  r["&File > &Save DataMatrix"] = SaveDataMatrix;
}

}  // namespace velk
