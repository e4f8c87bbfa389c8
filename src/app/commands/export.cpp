// "&File" → "&Export": the data set written for other programs. Each command asks for a file,
// asks its questions and hands the file to a writer of src/export. The file is written under a
// temporary name beside the target and renamed over it only when the writer completed, so an
// export that stops (a message, a write error) leaves an earlier file whole and claims nothing.
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>

#include "app/askvalue.h"
#include "app/forms/hindex.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "export/band_matrix.h"
#include "export/hindex.h"
#include "export/nexus.h"
#include "export/popgen.h"

namespace velk {

namespace {

// Each filter alternates a description and a pattern, separated by '|'.
constexpr const char* kNexusFilter = "Nexus Files (*.nex)|*.nex|All Files (*.*)|*.*";
constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr const char* kArlequinFilter = "Arlequin Project Files (*.arp)|*.arp|All Files (*.*)|*.*";
constexpr const char* kNtsFilter =
    "NTSYSpc Files (*.nts)|*.nts|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr const char* kTitle = "Select File To Export To...";
// In both uses, a Yes answer chooses 0/? and any other answer, including a closed box, chooses
// 0/0.
constexpr const char* kAbsenceQuestion = "Should absences be encoded as 0/? rather than 0/0 ?";

// The save dialog of every export: it opens in the program's folder and asks before
// overwriting a file. Nothing when cancelled.
std::optional<std::string> ChooseTarget(Ui& ui, const char* name, const char* filter,
                                        const char* title) {
  FileDialogRequest request;
  request.save = true;
  request.overwrite_prompt = true;
  std::error_code ec;
  // On failure the error_code form returns an empty path instead of throwing, so the dialog still
  // opens, just without a starting folder.
  request.initial_dir = std::filesystem::current_path(ec).string();
  request.initial_name = name;
  request.filter = filter;
  request.title = title;
  return ui.FileDialog(request);
}

// Runs a writer on a temporary file and puts it in place of `path` when it completed.
template <typename Writer>
ExportEnd WriteExport(const std::string& path, Writer&& write) {
  // The writer's end value is handed back unchanged, so a caller reports success only for
  // Complete.
  ReplacingFile file(path);
  const ExportEnd end = write(file.stream());
  if (end == ExportEnd::Complete) file.Commit();
  return end;
}

void Nexus1Click(Program& p, Ui& ui) {
  const auto path = ChooseTarget(ui, "export.nex", kNexusFilter, kTitle);
  if (!path) return;
  const Settings& s = p.settings;
  // A matrix left from other individuals (a filter or a selection since) has no rows to give.
  const SimilarityMatrix* m = p.CurrentSimilarity();
  // Both tests are needed: a matrix of the same size can still belong to other individuals, for
  // example after a selection swapped some of them out. Either mismatch sends the export a null
  // matrix, so the Nexus file is written without it.
  if (m != nullptr && (m->n != p.data.IndivCount || p.sim_individuals != p.data.IndivLabels))
    m = nullptr;
  UiReporter reporter(ui);
  // This check runs after the target is chosen but before anything is opened, so a refusal leaves
  // the target untouched.
  if (RefuseCutTwins(p.data, reporter)) return;
  const NexusSymbols symbols{s.PresenceSymbol, s.AbsenceSymbol, s.AmbiguitySymbol};
  if (WriteExport(*path, [&](std::ostream& out) {
        return ExportNexus(out, p.data, symbols, m, reporter);
      }) == ExportEnd::Complete)
    StatusMessage(p, ui, "Data exported to nexus file " + *path);
}

void HickoryNexusAllelesBlocK91Click(Program& p, Ui& ui) {
  const auto path = ChooseTarget(ui, "export_alleles.nex", kNexusFilter, kTitle);
  if (!path) return;
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  if (WriteExport(*path, [&](std::ostream& out) {
        return ExportHickory(out, p.data, p.GroupList, p.settings.AmbiguitySymbol, reporter);
      }) == ExportEnd::Complete)
    StatusMessage(p, ui, "Data exported to Nexus (ALLELES block) file " + *path);
}

void ArlequinProject1Click(Program& p, Ui& ui) {
  const auto path =
      ChooseTarget(ui, "export.arp", kArlequinFilter, "Select File To Export Arlequin Data To...");
  if (!path) return;
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  if (WriteExport(*path, [&](std::ostream& out) {
        return ExportArlequin(out, p.data, p.GroupList, p.settings.AmbiguitySymbol, reporter);
      }) == ExportEnd::Complete)
    StatusMessage(p, ui, "Exported Arlequin Project file " + *path);
}

void GenePop1Click(Program& p, Ui& ui) {
  const auto path = ChooseTarget(ui, "export_genepop.txt", kTextFilter, kTitle);
  if (!path) return;
  // absence_00 is true unless the answer is Yes.
  const bool absence_00 =
      AskMessage(ui, kAbsenceQuestion, "Export to GenePop", Buttons::YesNo) != Answer::Yes;
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  if (WriteExport(*path, [&](std::ostream& out) {
        return ExportGenePop(out, p.data, absence_00, reporter);
      }) == ExportEnd::Complete)
    StatusMessage(p, ui, "Data exported to GenePop file " + *path);
}

// A whole number from 1 to 255, blanks around it allowed; nothing otherwise.
std::optional<uint8_t> Ploidy(const std::string& text) {
  // Trims blanks from both ends, then parses what is left. For example, " +12 " becomes "12" and
  // gives 12. "2x" fails because the parse stops before the end. "0" and "-3" fail the range test.
  // A number too large for int fails through ec.
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // from_chars rejects a leading plus, so it is stepped over here. A sign that follows it, as in
  // "+-2", parses to a negative value and fails the range test.
  if (b < e && text[b] == '+') ++b;
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, v);
  if (b == e || ec != std::errc() || ptr != text.data() + e || v < 1 || v > 255)
    return std::nullopt;
  return static_cast<uint8_t>(v);
}

void Structure1Click(Program& p, Ui& ui) {
  const auto path = ChooseTarget(ui, "export_structure.txt", kTextFilter, kTitle);
  if (!path) return;
  // The first prompt suggests 2 and shows no error line.
  std::string value = "2", error_line;
  std::optional<uint8_t> ploidy;
  // The prompt comes back with the person's last text and the error line until the text is a valid
  // ploidy or the prompt is cancelled.
  while (!ploidy) {
    const AskValueResult r =
        AskValue(ui, "Export to Structure", "What is the ploidy level for your data?", error_line,
                 "", value);
    if (!r.ok) return;
    value = r.value;
    ploidy = Ploidy(value);
    // Set after every attempt, but it is only seen if the loop asks again.
    error_line = "Error: Expecting a number (1-255) !!!";
  }
  // With ploidy 1 the question is skipped and absence_00 stays false.
  const bool absence_00 = *ploidy > 1 && AskMessage(ui, kAbsenceQuestion, "Export to Structure",
                                                    Buttons::YesNo) != Answer::Yes;
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  if (WriteExport(*path, [&](std::ostream& out) {
        return ExportStructure(out, p.data, p.GroupList, *ploidy, absence_00, reporter);
      }) == ExportEnd::Complete)
    StatusMessage(p, ui, "Data exported to structure file " + *path);
}

void NTSyspc1Click(Program& p, Ui& ui) {
  const auto path = ChooseTarget(ui, "export.nts", kNtsFilter, kTitle);
  if (!path) return;
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  if (WriteExport(*path, [&](std::ostream& out) { return ExportNTSYSpc(out, p.data, reporter); }) ==
      ExportEnd::Complete)
    StatusMessage(p, ui, "Data exported to NTSYSpc file " + *path);
}

void SynTax1Click(Program& p, Ui& ui) {
  const auto path =
      ChooseTarget(ui, "syntax.txt", kTextFilter, "Select File To Export SynTax Data To...");
  if (!path) return;
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  const DataSet& d = p.data;
  // The three files are written all or nothing: the earlier ones stay whole unless every new
  // one is complete.
  ReplacingFile main(*path);
  ReplacingFile indiv(DerivedFileName(*path, "_indivlabels"));
  ReplacingFile loci(DerivedFileName(*path, "_rowlabels"));
  if (ExportSynTax(main.stream(), d, reporter) != ExportEnd::Complete ||
      ExportSynTaxIndivLabels(indiv.stream(), d, reporter) != ExportEnd::Complete ||
      ExportSynTaxLocusLabels(loci.stream(), d, reporter) != ExportEnd::Complete)
    return;
  // Reached only when all three writers completed.
  CommitAll({&main.file(), &indiv.file(), &loci.file()});
  StatusMessage(p, ui, "Exported SynTax data to " + *path + ". Label files also written.");
}

void ListofOTUs1Click(Program& p, Ui& ui) {
  const auto path =
      ChooseTarget(ui, "otulist.txt", kTextFilter, "Select File To Export OTU-List To...");
  if (!path) return;
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  if (WriteExport(*path, [&](std::ostream& out) { return ExportOTUList(out, p.data, reporter); }) ==
      ExportEnd::Complete)
    StatusMessage(p, ui, "Exported list of OTU names to file " + *path);
}

void hindex1Click(Program& p, Ui& ui) {
  // This is checked before the file dialog, so a data set with 0 or 1 groups never asks for a
  // file.
  if (p.GroupList.size() < 2) {
    ErrorMessage(ui, "At least 2 groups must be defined to use this feature!");
    return;
  }
  const auto path = ChooseTarget(ui, "export_hindex.txt", kTextFilter,
                                 "Select Base File Name To Export Hindex Data To...");
  if (!path) return;
  // The group names are added in GroupList order, so each combo index is a GroupList index.
  THinExpFilt HinExpFilt;
  for (const auto& g : p.GroupList)
    HinExpFilt.groups.push_back(DisplayName(g.Name, p.settings.ShowFullDataPath));
  if (!ui.ShowForm(HinExpFilt)) return;
  // A choice outside the list (a script's index) names no group.
  const int count = static_cast<int>(p.GroupList.size());
  // Each of the three choices must be in range. With 3 groups, for example, the indexes 0 to 2
  // pass, while -1 or 3 stops the command before any file is opened.
  for (int index : {HinExpFilt.ComboBox1, HinExpFilt.ComboBox2, HinExpFilt.ComboBox3}) {
    if (index < 0 || index >= count) {
      ErrorMessage(ui, "SelGrpOnly: Specified group does not exit");
      return;
    }
  }
  // After the range check every index is non-negative and below count, so the casts keep their
  // values.
  const HindexGroups groups{static_cast<uint32_t>(HinExpFilt.ComboBox1),
                            static_cast<uint32_t>(HinExpFilt.ComboBox2),
                            static_cast<uint32_t>(HinExpFilt.ComboBox3)};
  UiReporter reporter(ui);
  if (RefuseCutTwins(p.data, reporter)) return;
  ReplacingFile indiv(DerivedFileName(*path, "_indiv"));
  ReplacingFile parents(DerivedFileName(*path, "_parents"));
  // Both files are written before either is committed, so a failure in either one leaves both
  // earlier files as they were.
  if (ExportHindex(indiv.stream(), parents.stream(), p.data, p.GroupList, groups,
                   p.settings.MDRPresenceFraction, p.rng, reporter) != ExportEnd::Complete)
    return;
  CommitAll({&indiv.file(), &parents.file()});
  // Shown only after both files have been put in place.
  StatusMessage(p, ui,
                "EXPERIMENTAL - Exported Hindex files to " + *path +
                    " plus \"_indiv\"/\"_parents\" suffixes");
}

}  // namespace

void RegisterExportCommands(Registry& r) {
  r["&File > &Export > &Nexus"] = Nexus1Click;
  r["&File > &Export > Hic&kory (Nexus)"] = HickoryNexusAllelesBlocK91Click;
  r["&File > &Export > &Arlequin Project"] = ArlequinProject1Click;
  r["&File > &Export > &GenePop"] = GenePop1Click;
  r["&File > &Export > &Structure"] = Structure1Click;
  r["&File > &Export > NTS&yspc"] = NTSyspc1Click;
  r["&File > &Export > SynTa&x"] = SynTax1Click;
  r["&File > &Export > List of &OTUs"] = ListofOTUs1Click;
  r["&File > &Export > &hindex"] = hindex1Click;
}

}  // namespace velk
