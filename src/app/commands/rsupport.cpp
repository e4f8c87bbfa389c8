// R-support: "MR Consensus And &R-Support Settings" and "Estimate &R-support", which searches
// the number of draws r at which each cluster enters the consensus of a series of average trees,
// working through the scratch tree files "$$$1.ph" and "$$$2.ph" of a private folder.
#include "trees/rsupport.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/replicates.h"
#include "app/forms/consr.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "trees/consensus.h"
#include "trees/newick.h"
#include "util/format.h"
#include "util/private_folder.h"

namespace velk {

namespace {

// Scratch file names; ScratchFiles turns each one into a path inside its private folder.
const char* const kSeriesName = "$$$1.ph";
const char* const kConsensusName = "$$$2.ph";
const char* const kSpareName = "$$$3.ph";

// The scratch files, in a folder of this run's own (removed when the run ends): two runs in one
// working folder, or a link or a pipe of the same name there, never meet them.
struct ScratchFiles {
  // Declared before the three paths, so it is built first and File can be called in their
  // initializers; putting the paths above it would call File on a folder not yet constructed.
  PrivateFolder folder{"velk-rsupport", {kSeriesName, kConsensusName, kSpareName}};
  const std::string series = folder.File(kSeriesName);
  const std::string consensus = folder.File(kConsensusName);
  const std::string spare = folder.File(kSpareName);
};

// Reads a whole integer from a field. Surrounding spaces and one leading '+' are dropped, and
// from_chars must consume every remaining character: " +42 " gives 42, while "4 2", "+", an
// all-space text or a value beyond int64 gives nullopt.
std::optional<int64_t> ParseInteger(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  // The length runs from the first to the last non-space character inclusive, hence the +1.
  std::string s = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Wraps any value into 0..255 as a byte would, negatives included: 300 gives 44, and -1 gives (-1
// + 256) % 256 = 255.
uint8_t Modulo256(int64_t v) { return static_cast<uint8_t>(((v % 256) + 256) % 256); }

std::string OnOff(bool b) { return b ? "on." : "off."; }

// "MR Consensus And &R-Support Settings".
void MajorityRuleRvalueAnalysisSetting1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  TConsRDlg form;
  form.MaskEdit1 = IntToText(s.MRConsensusThreshold);
  form.MaskEdit2 = IntToText(s.RSupportMRThreshold);
  form.MaskEdit3 = LongToText(s.RFrom);
  form.MaskEdit4 = LongToText(s.RTo);
  form.MaskEdit5 = IntToText(s.RPrecisionDigits);
  form.MaskEdit7 = LongToText(s.RxThreshold);
  form.CheckBox1 = s.OutputInconsistentTrees;
  form.CheckBox2 = s.OutputConsensusTrees;
  // A negative StopInconsistentFraction marks the stop rule as off; a fraction such as 0.25 shows
  // as 25 in the percent field.
  form.CheckBox3 = s.StopInconsistentFraction >= 0;
  form.MaskEdit6 = s.StopInconsistentFraction >= 0
                       ? IntToText(static_cast<uint32_t>(100 * s.StopInconsistentFraction))
                       : "0";
  // Cancel leaves every setting as it was.
  if (!ui.ShowForm(form)) return;

  // An unreadable field shows an error and keeps its old setting, while the fields after it are
  // still read and stored.
  auto read_byte = [&](const std::string& text, uint8_t& setting) {
    const auto v = ParseInteger(text);
    if (!v) return ErrorMessage(ui, "Invalid input. Please repeat!");
    setting = Modulo256(*v);
  };
  // Unlike the byte fields, values outside int32 are refused rather than wrapped.
  auto read_long = [&](const std::string& text, int32_t& setting) {
    const auto v = ParseInteger(text);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
      return ErrorMessage(ui, "Invalid input. Please repeat!");
    setting = static_cast<int32_t>(*v);
  };
  read_byte(form.MaskEdit1, s.MRConsensusThreshold);
  read_byte(form.MaskEdit2, s.RSupportMRThreshold);
  read_long(form.MaskEdit3, s.RFrom);
  read_long(form.MaskEdit4, s.RTo);
  read_byte(form.MaskEdit5, s.RPrecisionDigits);
  read_long(form.MaskEdit7, s.RxThreshold);
  s.OutputInconsistentTrees = form.CheckBox1;
  s.OutputConsensusTrees = form.CheckBox2;
  // The percent is wrapped like a byte and stored as a fraction: 25 becomes 0.25.
  if (form.CheckBox3) {
    const auto v = ParseInteger(form.MaskEdit6);
    if (v) {
      s.StopInconsistentFraction = Modulo256(*v) / 100.0;
    } else {
      ErrorMessage(ui, "Invalid input. Please repeat!");
    }
  } else {
    // -9 is the off marker that the status line below and the dialog's checkbox test for.
    s.StopInconsistentFraction = -9;
  }
  StatusMessage(
      p, ui,
      "MR-Thresh=" + IntToText(s.MRConsensusThreshold) + "%. R: MR-Thresh=" +
          IntToText(s.RSupportMRThreshold) + "%. Rx-Thresh= " + LongToText(s.RxThreshold) +
          ". r: " + LongToText(s.RFrom) + "-" + LongToText(s.RTo) + ". Acc. 2 digits." +
          " OIT= " + OnOff(s.OutputInconsistentTrees) + " OCT= " + OnOff(s.OutputConsensusTrees) +
          (s.StopInconsistentFraction != -9
               ? " SIT >= " + RealToTextWD(s.StopInconsistentFraction * 100, 5, 2) + " %" + " JC."
               : " SIT= OFF."));
}

void Empty(const std::string& file) { OutputFile(file, true).Close(); }

// TR average trees of r draws per entry appended to `file`, named "AvgJacc" + r + "x" + c.
// False when the series was cancelled or a tree failed (its messages shown).
bool AverageTreeSeries(Program& p, Ui& ui, const std::string& file, int32_t r) {
  const Settings& s = p.settings;
  SeriesSettings series;
  series.kind = SeriesKind::MultipleAverage;
  series.runs = s.TR;
  series.jc = static_cast<uint32_t>(r);
  series.coefficient = s.SimilarityCoefficient;
  series.neili_r = s.NeiLi_R;
  // Each series takes a fresh seed from the program's generator, so two series at the same r draw
  // differently, and each one advances that generator.
  series.seed = p.rng.Next();
  series.threads = SeriesThreads(s);
  const std::string prefix = "AvgJacc" + LongToText(r) + "x";
  // At r = 5, tree c of the series is named "AvgJacc5x" followed by c.
  series.tree_name = [prefix](uint32_t c) { return prefix + IntToText(c); };
  // Each replicate's errors are shown, only trees marked ok are appended, and returning true lets
  // the series go on.
  auto sink = [&](uint32_t, ReplicateOutput& out) {
    for (const auto& e : out.errors) ErrorMessage(ui, e);
    if (out.ok) AppendTreeLine(out.tree, file, false);
    return true;
  };
  const SeriesResult done =
      RunTreeSeries(ViewOf(p.data), p.data.IndivLabels, series, sink,
                    [&ui](uint64_t d, uint64_t total) { return ui.Progress(d, total); });
  return !done.cancelled && !done.failed;
}

// The private consensus of a new series at r, written to the consensus scratch file.
std::optional<std::string> ConsensusAt(Program& p, Ui& ui, const ScratchFiles& files, int32_t r,
                                       bool rewrite) {
  // AverageTreeSeries appends and the consensus reads the file whole, so the series file must be
  // empty on entry or every earlier tree enters this consensus.
  if (!AverageTreeSeries(p, ui, files.series, r)) return std::nullopt;
  UiReporter reporter(ui);
  const auto text =
      PrivateConsensus(ReadTreeFile(files.series), r, p.settings.RSupportMRThreshold, reporter);
  // rewrite true replaces the consensus file's content, false adds a further line; nothing is
  // written when no consensus text came back.
  if (text) WriteLineToFile(*text, files.consensus, rewrite);
  return text;
}

// "Estimate &R-support".
void EstimateRsupport1Click(Program& p, Ui& ui) {
  const Settings& s = p.settings;
  if (AskMessage(ui,
                 "This function is still under development and does not work reliably\r\n"
                 "Do you wish to continue anyway",
                 "Warning", Buttons::YesNo) != Answer::Yes)
    return;
  if (!RequireTreeData(p, ui)) return;
  // The search needs a proper interval: RFrom 5 with RTo 5 is refused, as is any RFrom of zero or
  // less.
  if (s.RFrom <= 0 || s.RTo <= s.RFrom) {
    ErrorMessage(ui, "R-support needs 0 < r from < r to; the settings give " + LongToText(s.RFrom) +
                         " to " + LongToText(s.RTo) +
                         ". Please change them in \"MR Consensus And R-Support Settings\".");
    return;
  }
  if (s.TR == 0) {
    ErrorMessage(ui, "R-support needs at least one tree a series (TR).");
    return;
  }
  StatusMessage(p, ui, "Estimating R support... Still expermental");
  const ScratchFiles files;
  // Every scratch file starts empty, so nothing from an earlier run in this folder reaches a
  // series or a consensus.
  Empty(files.series);
  Empty(files.consensus);
  Empty(files.spare);
  AskMessage(ui,
             "Starting R value analysis from " + LongToText(s.RFrom) + " to " + LongToText(s.RTo),
             "", Buttons::OK);

  auto cancelled = [&]() { StatusMessage(p, ui, "R-support analysis stopped."); };
  // The consensus at RFrom rewrites the consensus file and so becomes its first line.
  if (!ConsensusAt(p, ui, files, s.RFrom, true)) return cancelled();
  // Without this the RTo trees would follow the RFrom trees in the series file, and the RTo
  // consensus would mix both draws.
  Empty(files.series);
  // Appended, so the consensus file now holds two lines, RFrom first and RTo second.
  if (!ConsensusAt(p, ui, files, s.RTo, false)) return cancelled();

  UiReporter reporter(ui);
  const std::vector<std::string> texts = ReadTreeFile(files.consensus);
  // The leaf labels come from the RFrom consensus and serve both lines and every later search
  // step.
  const std::vector<str20> labels = ConsensusLeafLabels(texts.front());
  RClusterTable table;
  bool ok = true;
  // The call stands before "&& ok", so each consensus is still parsed after one fails and the
  // messages of all are reported.
  for (const auto& text : texts) ok = GetExtClusters(text, labels, table, reporter) && ok;
  if (!ok) return ErrorMessage(ui, "R-support analysis failed");
  ReconcileBounds(table, reporter);

  RValueList list;
  // Each trial r gets a fresh series and a rewritten consensus file, so front() is the consensus
  // at that r alone; nullopt tells the search that the series stopped.
  const auto evaluate = [&](int32_t r) -> std::optional<std::string> {
    Empty(files.series);
    if (!ConsensusAt(p, ui, files, r, true)) return std::nullopt;
    return ReadTreeFile(files.consensus).front();
  };
  const SearchEnd end =
      SearchRValues(s.RFrom, s.RTo, s.RPrecisionDigits, labels, table, list, evaluate, reporter);
  if (end == SearchEnd::Stopped) return cancelled();
  if (end == SearchEnd::Failed) return;

  AskMessage(ui, "Trees proposed: " + IntToText(static_cast<uint32_t>(list.Size())), "finished",
             Buttons::OK);
  for (size_t k = 0; k < table.size(); ++k) {
    std::string bits;
    // Each cluster byte is shown as '1' when nonzero and '0' otherwise, one character per byte in
    // table order.
    for (const char b : table[k].bytes) bits += b ? '1' : '0';
    AskMessage(
        ui, bits + " " + IntToText(table[k].support) + "x @r= " + LongToText(table[k].r) + "\r\n",
        "test cluster " + IntToText(static_cast<uint32_t>(k + 1)), Buttons::OK);
  }
  const std::string rx = RxConsensus(table, labels, 1000000, s.RPrecisionDigits, reporter);
  AskMessage(ui, rx, "Rx-consensus", Buttons::OK);
}

}  // namespace

// Each menu path maps to its handler in the registry.
void RegisterRSupportCommands(Registry& r) {
  r["&Options > MR Consensus And &R-Support Settings"] = MajorityRuleRvalueAnalysisSetting1Click;
  r["&Replicate Analyses > Estimate &R-support"] = EstimateRsupport1Click;
}

}  // namespace velk
