// "&Replicate Analyses": series of UPGMA trees of bootstrapped standard matrices, of average
// matrices, and of average matrices of bootstrapped data, one tree line per replicate.
#include "app/commands/replicates.h"

#include <string>

#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "stats/similarity.h"
#include "trees/newick.h"
#include "trees/node_table.h"
#include "trees/upgma.h"
#include "util/format.h"
#include "util/threads.h"

namespace velk {

unsigned SeriesThreads(const Settings& s) {
  return s.ReplicateThreads > 0 ? s.ReplicateThreads : DefaultThreads();
}

bool RequireTreeData(const Program& p, Ui& ui) {
  if (!p.data.DataLoaded) {
    ErrorMessage(ui, "No data loaded!");
    return false;
  }
  if (p.data.IndivCount < 2) {
    ErrorMessage(ui, kTooFewForTree);
    return false;
  }
  if (p.data.IndivCount > kMaxTreeIndividuals) {
    ErrorMessage(ui, TooManyForTreeMessage());
    return false;
  }
  if (p.data.LocusCount == 0) {
    ErrorMessage(ui, "A tree needs at least one locus.");
    return false;
  }
  return true;
}

bool RequireDraws(uint32_t jc, Ui& ui) {
  if (jc >= 1) return true;
  ErrorMessage(ui, "JC must be at least 1 (Replicate Analysis Settings).");
  return false;
}

namespace {

// The questions every series starts with; true when the matrices are to be saved.
bool CommonOpening(Program& p, Ui& ui, const std::string& name) {
  // The save question names the current similarity coefficient. ConfirmAppend's answer decides
  // whether a file is emptied now: opening an OutputFile with true and closing it at once clears
  // it, so the series then appends from a clean start. The analysis file is asked about only when
  // matrices are to be saved; the tree file is always asked about.
  const Settings& s = p.settings;
  const bool save = AskMessage(ui, "Save " + name + " data from all runs to analysis file?",
                               "Save?", Buttons::YesNo) == Answer::Yes;
  if (save && ConfirmAppend(ui, s.AnalysisFileName)) OutputFile(s.AnalysisFileName, true).Close();
  if (ConfirmAppend(ui, s.TreeFileName)) OutputFile(s.TreeFileName, true).Close();
  return save;
}

void RunSeries(Program& p, Ui& ui, SeriesSettings& series) {
  const Settings& s = p.settings;
  series.save_matrices = CommonOpening(p, ui, CoefficientName(s.SimilarityCoefficient));
  series.coefficient = s.SimilarityCoefficient;
  series.neili_r = s.NeiLi_R;
  // Each series takes one seed drawn from the program's generator, and the replicates are run from
  // that seed.
  series.seed = p.rng.Next();
  series.threads = SeriesThreads(s);

  std::optional<AnalysisFile> analysis;
  // The analysis file is opened for appending (false) because CommonOpening has already emptied it
  // if the user asked for that.
  if (series.save_matrices) analysis.emplace(p, false);
  // Called once per finished replicate. It shows that replicate's errors, then writes the matrix
  // block, the tree line (only when the replicate succeeded) and the variance block, in that
  // order. Returning true lets the series go on; the replicate index is not used.
  auto sink = [&](uint32_t, ReplicateOutput& out) {
    for (const auto& e : out.errors) ErrorMessage(ui, e);
    if (analysis) analysis->Write(out.matrix_block);
    if (out.ok) AppendTreeLine(out.tree, s.TreeFileName, false, s.TreeLineNul);
    if (analysis) analysis->Write(out.variance_block);
    return true;
  };
  const SeriesResult r =
      RunTreeSeries(ViewOf(p.data), p.data.IndivLabels, series, sink,
                    [&ui](uint64_t done, uint64_t total) { return ui.Progress(done, total); });
  // The analysis file is closed before the closing messages, whether the series ended, was
  // cancelled or failed.
  if (analysis) analysis->Close();
  // Where the results went, whether the series ended or stopped.
  std::string written =
      IntToText(r.done) + (r.done == 1 ? " tree" : " trees") + " appended to " + s.TreeFileName;
  if (series.save_matrices) written += ", their matrices to " + s.AnalysisFileName;
  // A cancellation is reported in preference to a failure. The summary of where the output went is
  // always shown last. Example: with 100 runs cancelled after 37, the user sees "Series cancelled
  // after 37 of 100 trees..." and then "37 trees appended to ...".
  if (r.cancelled) {
    StatusMessage(p, ui,
                  "Series cancelled after " + IntToText(r.done) + " of " + IntToText(series.runs) +
                      " trees; the trees written so far are kept.");
  } else if (r.failed) {
    StatusMessage(p, ui,
                  "Series stopped after " + IntToText(r.done) + " of " + IntToText(series.runs) +
                      " trees: a replicate gave no tree.");
  }
  StatusMessage(p, ui, written);
}

// "Bootstrap Std. &Jaccard Tree (BS+RMD)".
void BootstrapJaccardTree1Click(Program& p, Ui& ui) {
  if (!RequireTreeData(p, ui)) return;
  const Settings& s = p.settings;
  const std::string name = CoefficientName(s.SimilarityCoefficient);
  StatusMessage(p, ui, "Bootstrapping Std " + name + " Tree...");
  SeriesSettings series;
  series.kind = SeriesKind::BootstrapStandard;
  series.runs = s.BS;
  // A tree's name is built from its replicate number: with the name Jaccard and replicate 3 it is
  // "BSJaccard3".
  series.tree_name = [name](uint32_t i) { return "BS" + name + IntToText(i); };
  series.matrix_title = [name](uint32_t i) {
    return "Std " + name + " from resampled data matrix replicate " + IntToText(i);
  };
  RunSeries(p, ui, series);
}

// "Multiple &Avg. Jacc. Trees (TR+JC)".
void Mul1Click(Program& p, Ui& ui) {
  // The draw count is checked only after the data check passes, so at most one error box appears.
  if (!RequireTreeData(p, ui) || !RequireDraws(p.settings.JC, ui)) return;
  const Settings& s = p.settings;
  const std::string name = CoefficientName(s.SimilarityCoefficient);
  const std::string jc = IntToText(s.JC);
  StatusMessage(p, ui, "Generating Multiple Average " + name + " trees...");
  SeriesSettings series;
  series.kind = SeriesKind::MultipleAverage;
  series.runs = s.TR;
  series.jc = s.JC;
  // With the name Jaccard, JC 10 and run 2, the tree is named "AvgJaccard10x2". The number of runs
  // comes from TR here, while the bootstrap series take it from BS.
  series.tree_name = [name, jc](uint32_t i) { return "Avg" + name + jc + "x" + IntToText(i); };
  series.matrix_title = [name, jc](uint32_t i) {
    return "Average Expected " + name + " values (" + jc + "x, run" + IntToText(i) + ")";
  };
  series.variance_title = [name, jc](uint32_t i) {
    return "Variance of Expected " + name + " values(" + jc + "x, run" + IntToText(i) + ")";
  };
  RunSeries(p, ui, series);
}

// "&Bootstrap Avg. Jacc. Trees (BS+JC)".
void BootstrapAvgJaccTrees1Click(Program& p, Ui& ui) {
  if (!RequireTreeData(p, ui) || !RequireDraws(p.settings.JC, ui)) return;
  const Settings& s = p.settings;
  const std::string name = CoefficientName(s.SimilarityCoefficient);
  const std::string jc = IntToText(s.JC);
  StatusMessage(p, ui, "Bootstrapping Average " + name + " trees...");
  SeriesSettings series;
  series.kind = SeriesKind::BootstrapAverage;
  series.runs = s.BS;
  series.jc = s.JC;
  series.tree_name = [name, jc](uint32_t i) { return "BSAvg" + name + jc + "x" + IntToText(i); };
  series.matrix_title = [name](uint32_t i) {
    return "Avg " + name + " from resampled data replicate " + IntToText(i);
  };
  series.variance_title = [name](uint32_t i) {
    return "Variance on " + name + " from resampled data replicate " + IntToText(i);
  };
  RunSeries(p, ui, series);
}

}  // namespace

void RegisterReplicateCommands(Registry& r) {
  // Registry keys are menu paths whose levels are joined by " > ".
  const std::string R = "&Replicate Analyses > ";
  r[R + "Bootstrap Std. &Jaccard Tree (BS+RMD)"] = BootstrapJaccardTree1Click;
  r[R + "Multiple &Avg. Jacc. Trees (TR+JC)"] = Mul1Click;
  r[R + "&Bootstrap Avg. Jacc. Trees (BS+JC)"] = BootstrapAvgJaccTrees1Click;
}

}  // namespace velk
