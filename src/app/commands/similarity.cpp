// "&Analysis" similarity commands and the coefficient selection of "&Options".
#include "app/commands/similarity.h"

#include <string>

#include "app/menu.h"
#include "app/messages.h"

namespace velk {

const SimilarityMatrix* CurrentMatrixFor(Program& p, Ui& ui) {
  const SimilarityMatrix* m = p.CurrentSimilarity();
  if (m == nullptr) {
    ErrorMessage(ui,
                 "No similarity matrix has been calculated yet. Calculate one with Standard, "
                 "Minimum, Maximum or Average Similarity first.");
    return nullptr;
  }
  if (m->n != p.data.IndivCount) {
    ErrorMessage(ui, "The current similarity matrix (" + p.MatrixLabel + ", " +
                         std::to_string(m->n) +
                         " OTUs) was computed for another data set (now " +
                         std::to_string(p.data.IndivCount) +
                         " OTUs). Calculate the similarity matrix again.");
    return nullptr;
  }
  return m;
}

void RegisterSimilarityCommands(Registry& /*r*/) {}

}  // namespace velk
