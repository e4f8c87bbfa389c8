// "&DataMatrix" commands that describe the data set: matrix statistics, band-presence
// frequencies per locus and per individual, and missing data per individual and per locus.
// The data guard runs in RunCommand before these handlers.
#include "stats/statistics.h"

#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "core/matrix_view.h"
#include "stats/frequencies.h"

namespace velk {

namespace {

// An empty matrix would give 0/0 everywhere; say so instead of writing such lines.
bool RefuseEmpty(Ui& ui, const MatrixView& m) {
  // RefuseEmpty returns true only after it has shown the error, so each handler returns at once on
  // true and goes on with a non-empty matrix on false.
  if (!IsEmptyMatrix(m)) return false;
  ErrorMessage(ui, EmptyMatrixMessage(m));
  return true;
}

void Statistics1Click(Program& p, Ui& ui) {
  const MatrixView m = ViewOf(p.data);
  if (RefuseEmpty(ui, m)) return;
  const MatrixStatistics s = ComputeMatrixStatistics(m);
  // The question text is built from the computed statistics, so the box both shows them and asks
  // whether to write them; any answer but Yes only sets the "Displaying" status.
  if (AskMessage(ui, MatrixStatisticsQuestion(s), "Statistics", Buttons::YesNo) == Answer::Yes) {
    // Appends to an existing file without the append-or-rewrite question.
    AnalysisFile out(p, false);
    WriteMatrixStatistics(out.stream(), s);
    out.Close();
    StatusMessage(p, ui, "Data Matrix Statistics written to analysis output file");
  } else {
    StatusMessage(p, ui, "Displaying Data Matrix Statistics");
  }
}

void Frequencies1Click(Program& p, Ui& ui) {
  const MatrixView m = ViewOf(p.data);
  if (RefuseEmpty(ui, m)) return;
  const Answer a = AskMessage(ui, FrequencyModeQuestion(), "Shannon Frequencies", Buttons::YesNo);
  uint8_t& mode = p.settings.FrequenciesPerLocus;
  // The answer is stored in the settings rather than kept local, so it persists: GroupBowman in
  // the t-tests reads FrequenciesPerLocus for its own frequencies. Yes gives 1, per locus.
  mode = a == Answer::Yes ? 1 : 0;
  // Only mode 0 needs at least one present band in the whole matrix; with none, an error is shown
  // and neither the file question nor the computation happens.
  if (mode == 0 && ComputeMatrixStatistics(m).present == 0) {
    ErrorMessage(ui, NoPresenceMessage());
    return;
  }
  StatusMessage(p, ui,
                "Writing frequencies to analysis output file. Frq/Locus= " + FormatBool(mode == 1));
  // The append-or-rewrite question comes before the computation, but its answer only takes effect
  // when AnalysisFile is opened below.
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  UiReporter reporter(ui);
  const auto freq = LocusFrequencies(m, mode, reporter);
  // A failed computation returns before the file is opened, so a "rewrite" answer never empties
  // the file without new content.
  if (!freq) return;
  AnalysisFile out(p, rewrite);
  WriteLocusFrequencies(out.stream(), *freq, p.data.LocusLabels);
  out.Close();
}

void FrequenciesperIndividuals1Click(Program& p, Ui& ui) {
  const MatrixView m = ViewOf(p.data);
  if (RefuseEmpty(ui, m)) return;
  StatusMessage(p, ui, "Writing frequencies (indiv) to analysis output file.");
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  UiReporter reporter(ui);
  const auto freq = IndividualFrequencies(m, reporter);
  if (!freq) return;
  AnalysisFile out(p, rewrite);
  WriteIndividualFrequencies(out.stream(), *freq, p.data.IndivLabels);
  out.Close();
}

void CheckMissingData1Click(Program& p, Ui& ui) {
  const MatrixView m = ViewOf(p.data);
  if (RefuseEmpty(ui, m)) return;
  StatusMessage(p, ui, "Writing missing data statistics to analysis output file:");
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  // Missing-data statistics are written straight from the view, with no computation that can fail,
  // so the file is opened right after the question.
  WriteMissingDataStatistics(out.stream(), m, p.data.IndivLabels, p.data.LocusLabels);
  out.Close();
}

}  // namespace

void RegisterStatisticsCommands(Registry& r) {
  r["&DataMatrix > Matrix &Statistics"] = Statistics1Click;
  r["&DataMatrix > &Frequency Statistics > Frequencies per &Individuals"] =
      FrequenciesperIndividuals1Click;
  // The "per Loci" entry runs Frequencies1Click, which still asks for per-locus or per-individual
  // mode itself.
  r["&DataMatrix > &Frequency Statistics > Frequency per &Loci"] = Frequencies1Click;
  r["&DataMatrix > &Missing Data Statistics"] = CheckMissingData1Click;
}

}  // namespace velk
