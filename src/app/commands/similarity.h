// The similarity commands' handlers share the current similarity matrix with its consumers
// (UPGMA, the Nexus distance export). This header gives them the one safe way to read it.
#pragma once

#include "app/program.h"
#include "app/ui.h"
#include "stats/simmatrix.h"

namespace velk {

// The current similarity matrix when it was made for a data set of the current individual
// count. Otherwise an "Error" box says why ("No similarity matrix ..." or "... was computed for
// another data set ...") and the result is nullptr: a matrix of another size would index past
// its triangle or pair the wrong individuals.
const SimilarityMatrix* CurrentMatrixFor(Program& p, Ui& ui);

}  // namespace velk
