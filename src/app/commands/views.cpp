// The commands that open windows on the data and the results: the data matrix, the analysis
// output file, a tree file, and principal coordinates of the current similarity matrix (whose
// block goes to the analysis output file before its plot opens).
#include <filesystem>
#include <memory>

#include "app/commands/similarity.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "stats/pcoa.h"
#include "trees/newick.h"
#include "util/memory_need.h"

namespace velk {

namespace {

constexpr uint8_t kNeiLi = 3;
// Enough axes for any plot a person looks at; the block lists them all.
constexpr uint16_t kPcoaAxes = 10;

void ViewDataMatrix1Click(Program&, Ui& ui) {
  ViewRequest request;
  request.kind = ViewKind::DataMatrix;
  ui.ShowView(request);
}

void ViewAnalysisFile1Click(Program& p, Ui& ui) {
  ViewRequest request;
  request.kind = ViewKind::AnalysisFile;
  request.path = p.settings.AnalysisFileName;
  ui.ShowView(request);
}

void ViewTreeFile1Click(Program& p, Ui& ui) {
  FileDialogRequest f;
  f.title = "View Tree File";
  f.filter = "Tree Files (*.ph)|*.ph|All Files (*.*)|*.*";
  f.initial_name = p.settings.TreeFileName;
  const std::optional<std::string> path = ui.FileDialog(f);
  if (!path) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) {
    ErrorMessage(ui, "Cannot open " + *path + ": no such file.");
    return;
  }
  if (ReadTreeFile(*path).empty()) {
    ErrorMessage(ui, "The file " + *path + " holds no trees.");
    return;
  }
  ViewRequest request;
  request.kind = ViewKind::TreeFile;
  request.path = *path;
  ui.ShowView(request);
}

void PrincipalCoordinates1Click(Program& p, Ui& ui) {
  if (p.CurrentSimilarity() == nullptr) {
    ErrorMessage(ui, "Need to perform Jaccard calculation first.");
    return;
  }
  const SimilarityMatrix* s = CurrentMatrixFor(p, ui);
  if (s == nullptr) return;
  // The distances and the full centred matrix, beside the similarity matrix already held.
  const uint64_t n = s->n;
  if (const auto refusal =
          MemoryRefusal("Principal coordinates of " + std::to_string(n) + " individuals",
                        TriangleBytes(n, sizeof(long double)) +
                            static_cast<long double>(n) * n * 2 * sizeof(double))) {
    ErrorMessage(ui, *refusal);
    return;
  }
  StatusMessage(p, ui, "Calculating principal coordinates of " + p.MatrixLabel + "...");
  // Nei-Li entries are distances already; the other coefficients give d = 1 - s.
  const bool nei_li = p.sim_coefficient == kNeiLi;
  PcoaError error;
  const std::optional<PcoaResult> r =
      PrincipalCoordinates(PcoaDistances(*s, nei_li), kPcoaAxes, error);
  if (!r) {
    ErrorMessage(ui, error == PcoaError::TooFew
                         ? "Principal coordinates need at least three individuals."
                         : "The similarity matrix holds undefined values (Nan or Inf); principal "
                           "coordinates need a defined distance for every pair.");
    return;
  }
  const std::string title = "Principal coordinates (PCoA) of " + p.MatrixLabel +
                            (nei_li ? ", Nei-Li distances" : ", distances d=1-s");
  const bool rewrite = ConfirmAppend(ui, p.settings.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  WritePcoa(out.stream(), *r, p.data.IndivLabels, title);
  out.Close();
  StatusMessage(p, ui, "Principal coordinates written to analysis output file");

  ViewRequest request;
  request.kind = ViewKind::Pcoa;
  request.pcoa = std::make_shared<const PcoaResult>(*r);
  request.labels = p.data.IndivLabels;
  request.title = title;
  ui.ShowView(request);
}

}  // namespace

void RegisterViewCommands(Registry& r) {
  r["&File > &View Analysis File"] = ViewAnalysisFile1Click;
  r["&DataMatrix > &View Data Matrix"] = ViewDataMatrix1Click;
  r["&Analysis > &Principal Coordinates (PCoA)"] = PrincipalCoordinates1Click;
  r["&Trees > View &Tree File..."] = ViewTreeFile1Click;
}

}  // namespace velk
