// "&Trees": the multifurcating UPGMA tree of the current similarity matrix, and the hidden
// neighbour-joining test.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/similarity.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "trees/newick.h"
#include "trees/nj.h"
#include "trees/upgma.h"

namespace velk {

namespace {

constexpr uint8_t kNeiLi = 3;

// Where a tree went: "UPGMA tree StdJaccard appended to outtree.ph".
std::string TreeWrittenText(const std::string& kind, const std::string& name,
                            const std::string& file, bool rewrite) {
  return kind + " tree " + name + (rewrite ? " written to " : " appended to ") + file +
         (rewrite ? " (the file was emptied first)" : "");
}

// The current similarity matrix when it fits the data set and there are at least two
// individuals to join; otherwise an error box and nullptr.
const SimilarityMatrix* MatrixForTree(Program& p, Ui& ui) {
  if (p.CurrentSimilarity() == nullptr) {
    ErrorMessage(ui, "Need to perform Jaccard calculation first.");
    return nullptr;
  }
  const SimilarityMatrix* s = CurrentMatrixFor(p, ui);
  if (s == nullptr) return nullptr;
  if (s->n < 2) {
    ErrorMessage(ui, kTooFewForTree);
    return nullptr;
  }
  return s;
}

void UPGMA1Click(Program& p, Ui& ui) {
  const SimilarityMatrix* s = MatrixForTree(p, ui);
  if (s == nullptr) return;
  StatusMessage(p, ui, "Building UPGMA tree...");
  const uint16_t n = s->n;

  // Nei-Li entries are distances already; the other coefficients are clustered as 1 - s. What
  // counts is the coefficient the matrix was made with, not the one selected since. The
  // clustering makes its own working copy, so no second matrix is made here.
  // Standard, minimum and maximum Jaccard, Dice and SMC are quotients of counts, whose ties are
  // decided on exact values; average matrices (means of random draws) are not.
  const bool quotients =
      p.sim_coefficient != kNeiLi && p.current_sim <= static_cast<int>(SimSlot::Maximum);
  const EntryKind kind = quotients ? EntryKind::CountQuotients : EntryKind::Measured;
  UiReporter reporter(ui);
  NodeTable nodes(2 * static_cast<size_t>(n));
  const bool built =
      p.sim_coefficient == kNeiLi
          ? UPGMA(*s, nodes, n, p.data.IndivLabels, reporter)
          : UPGMAOfSimilarities(*s, nodes, n, p.data.IndivLabels, reporter, nullptr, kind);
  if (!built) return;
  const std::optional<std::string> text = NewickText(nodes, p.MatrixLabel, reporter);
  if (!text) return;

  const bool rewrite = ConfirmAppend(ui, p.settings.TreeFileName);
  AppendTreeLine(*text, p.settings.TreeFileName, rewrite, p.settings.TreeLineNul);
  StatusMessage(p, ui, TreeWrittenText("UPGMA", p.MatrixLabel, p.settings.TreeFileName, rewrite));
}

// Developer button "Test NJ": the neighbour-joining tree of sqrt(1 - s), shown in a box.
void Button2Click(Program& p, Ui& ui) {
  const SimilarityMatrix* s = MatrixForTree(p, ui);
  if (s == nullptr) return;
  MatrixValues distances(s->v.size());
  for (size_t k = 0; k < distances.size(); ++k) distances[k] = std::sqrt(1 - s->v[k]);

  UiReporter reporter(ui);
  TDistCluster nj;
  nj.data_matrix = &p.data.DataMatrix;
  nj.labels = p.data.IndivLabels;
  nj.n = s->n;
  nj.input = &distances;
  if (!nj.Run(reporter)) return;
  const std::optional<std::string> text = NewickText(nj.nodes, p.MatrixLabel, reporter);
  if (!text) return;
  StatusMessage(p, ui,
                "Neighbour-joining tree " + p.MatrixLabel + " shown in a box; no file written");
  AskMessage(ui, *text, "NJ", Buttons::OK);
}

}  // namespace

void RegisterTreeCommands(Registry& r) {
  r["&Trees > &UPGMA (multifurcating)"] = UPGMA1Click;
  r["&Trees > Test NJ"] = Button2Click;
}

}  // namespace velk
