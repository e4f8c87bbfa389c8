// "&File" > "&Import": data sets from the files people have (tables, marker reports of
// sequencing, GenAlEx, Structure, FSTAT), read whole by the importers of core/import and put in
// place as "&Load" puts a data file, with one group per population.
#include "app/commands/import.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/commands/datafile.h"
#include "app/commands/quality.h"
#include "app/forms/import.h"
#include "app/group_manager.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"

namespace velk {

namespace {

const char* FilterOf(ImportFormat format) {
  switch (format) {
    case ImportFormat::Table:
      return "Tables (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|All Files (*.*)|*.*";
    case ImportFormat::Report:
      return "Marker Reports (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|All Files (*.*)|*.*";
    case ImportFormat::GenAlEx:
      return "GenAlEx Files (*.csv)|*.csv|All Files (*.*)|*.*";
    case ImportFormat::Structure:
      return "Structure Files (*.str *.txt)|*.str;*.txt|All Files (*.*)|*.*";
    case ImportFormat::Fstat:
      return "FSTAT Files (*.dat)|*.dat|All Files (*.*)|*.*";
  }
  return "All Files (*.*)|*.*";
}

// Why an importer's result cannot become the data set; empty when it can.
std::string Unfit(const ImportedData& d, const std::string& path) {
  if (d.indiv_count == 0 || d.locus_count == 0) return path + ": no individuals or no loci";
  if (d.indiv_count > kMaxCount)
    return path + ": " + std::to_string(d.indiv_count) + " individuals; at most " +
           std::to_string(kMaxCount) + " can be loaded";
  if (d.locus_count > kMaxLoci)
    return path + ": " + std::to_string(d.locus_count) + " loci; at most " +
           std::to_string(kMaxLoci) + " can be loaded";
  if (d.cells.size() != uint64_t{d.indiv_count} * d.locus_count ||
      d.indiv_labels.size() != d.indiv_count || d.locus_labels.size() != d.locus_count)
    return path + ": the importer's result does not fit together";
  return {};
}

// The data set becomes the imported one, with its original copy.
void InstallData(ImportedData&& d, DataSet& data) {
  data.DataMatrix = std::move(d.cells);
  data.IndivCount = static_cast<uint16_t>(d.indiv_count);
  data.LocusCount = d.locus_count;
  data.MatrixSize = static_cast<int64_t>(data.DataMatrix.size());
  data.IndivLabels = std::move(d.indiv_labels);
  data.LocusLabels = std::move(d.locus_labels);
  data.DataLoaded = true;
  data.TakeOriginalCopy();
}

bool HasGroupNamed(const TDynFilterArray& list, const std::string& name) {
  for (const auto& g : list)
    if (g.Name == name) return true;
  return false;
}

// AllData, then one group per population under a name the group blocks can carry (the Group
// Manager's rules: no blanks, separators or path marks; one name once).
void BuildPopulationGroups(
    Program& p, Ui& ui,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& populations) {
  UiReporter reporter(ui);
  BuildAllData(p.GroupList, p.data, p.ManagerGroup, reporter);
  BuildAllLoci(p.LocusSetList, p.data, p.CurrentLocusSet, reporter);
  p.MarkedLocusSet = 0;
  for (size_t k = 0; k < populations.size(); ++k) {
    std::string name = CleanGroupName(populations[k].first);
    if (name.empty()) name = "Pop" + std::to_string(k + 1);
    const std::string base = name;
    for (int n = 2; HasGroupNamed(p.GroupList, "AllData/" + name); ++n)
      name = base + "_" + std::to_string(n);
    dsfilterrec group;
    group.Name = "AllData/" + name;
    for (const auto& m : populations[k].second) group.Members.push_back(Str20(m));
    group.MemberCount = static_cast<uint16_t>(std::min<size_t>(group.Members.size(), kMaxLabels));
    group.Kind = 1;
    p.GroupList.push_back(std::move(group));
  }
  RebuildGroupMenu(p, ui);
}

void Import(Program& p, Ui& ui, ImportFormat format) {
  FileDialogRequest request;
  request.filter = FilterOf(format);
  const std::optional<std::string> chosen = ui.FileDialog(request);
  if (!chosen) return;
  const std::string path = *chosen;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    AskMessage(ui, "Input file does not exist", "Error", Buttons::OK);
    return;
  }

  TImportDlg dialog(format, path);
  try {
    dialog.FillFrom(ResolveImport(format, path, ImportOptions()));
  } catch (const std::runtime_error& e) {  // a file that cannot be opened, with its reason
    ErrorMessage(ui, e.what());
    return;
  }
  if (!ui.ShowForm(dialog)) return;
  ImportOptions options;
  if (const std::string error = dialog.ToOptions(options); !error.empty()) {
    ErrorMessage(ui, error + ". No data loaded.");
    return;
  }

  // Everything is read and checked before the data set is touched: a failure changes nothing.
  ImportProblem problem;
  std::optional<ImportedData> imported = ImportFile(format, path, options, problem);
  if (!imported) {
    ErrorMessage(ui, problem.message);
    return;
  }
  if (const std::string why = Unfit(*imported, path); !why.empty()) {
    ErrorMessage(ui, why);
    return;
  }
  const auto populations = std::move(imported->populations);
  const auto notes = std::move(imported->notes);
  InstallData(std::move(*imported), p.data);
  DataSetReplaced(p, path);
  StatusMessage(p, ui, "Loading File: " + path);
  BuildPopulationGroups(p, ui, populations);
  StatusMessage(p, ui, LoadSummaryText(p.data));
  for (const auto& note : notes) StatusMessage(p, ui, note);
}

template <ImportFormat F>
void ImportClick(Program& p, Ui& ui) {
  Import(p, ui, F);
}

}  // namespace

const char* ImportMenuCaption(ImportFormat format) {
  switch (format) {
    case ImportFormat::Table:
      return "&Table (CSV, TSV)...";
    case ImportFormat::Report:
      return "&Marker Report (Sequencing, Presence/Absence)...";
    case ImportFormat::GenAlEx:
      return "&GenAlEx (Binary, CSV)...";
    case ImportFormat::Structure:
      return "&Structure (Dominant)...";
    case ImportFormat::Fstat:
      return "&FSTAT (Binary)...";
  }
  return "";
}

void RegisterImportCommands(Registry& r) {
  const std::string menu = "&File > &Import > ";
  r[menu + ImportMenuCaption(ImportFormat::Table)] = ImportClick<ImportFormat::Table>;
  r[menu + ImportMenuCaption(ImportFormat::Report)] = ImportClick<ImportFormat::Report>;
  r[menu + ImportMenuCaption(ImportFormat::GenAlEx)] = ImportClick<ImportFormat::GenAlEx>;
  r[menu + ImportMenuCaption(ImportFormat::Structure)] = ImportClick<ImportFormat::Structure>;
  r[menu + ImportMenuCaption(ImportFormat::Fstat)] = ImportClick<ImportFormat::Fstat>;
}

}  // namespace velk
