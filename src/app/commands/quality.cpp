// "&DataMatrix" → "Data &Quality Report": the problems of the current data set as a section of the
// analysis output file; and the one-line summary shown after a load.
#include "app/commands/quality.h"

#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "stats/data_quality.h"
#include "stats/statistics.h"

namespace velk {

std::string LoadSummaryText(const DataSet& d) {
  const MatrixStatistics s = ComputeMatrixStatistics(ViewOf(d));
  return "Data set: " + std::to_string(s.individuals) + " individuals, " + std::to_string(s.loci) +
         " loci, " + MissingPercentText(s.missing, s.entries) + "% missing data";
}

namespace {

void DataQualityReport1Click(Program& p, Ui& ui) {
  StatusMessage(p, ui, "Writing data quality report to analysis output file");
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  const DataQuality q = ComputeDataQuality(ViewOf(p.data), p.data.IndivLabels, p.data.LocusLabels);
  AnalysisFile out(p, rewrite);
  WriteDataQuality(out.stream(), q, p.data.IndivLabels, p.data.LocusLabels);
  out.Close();
}

}  // namespace

void RegisterQualityCommands(Registry& r) {
  r["&DataMatrix > Data &Quality Report"] = DataQualityReport1Click;
}

}  // namespace velk
