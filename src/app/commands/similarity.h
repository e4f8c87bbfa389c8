// The similarity commands' handlers share the current similarity matrix with its consumers
// (UPGMA, the Nexus distance export), and the matrix writers with the replicate analyses.
#pragma once

#include <string>

#include "app/program.h"
#include "app/ui.h"
#include "stats/simmatrix.h"
#include "util/labels.h"

namespace velk {

// The current similarity matrix when it was made for the current individuals (same count,
// same labels in the same order). Otherwise an "Error" box says why ("No similarity matrix ..." or
// "... was computed for another data set ...") and the result is nullptr: a matrix of another size
// would index past its triangle or pair the wrong individuals.
const SimilarityMatrix* CurrentMatrixFor(Program& p, Ui& ui);

// Writes the matrix block of m to the analysis output file: rewritten when `rewrite`, else
// appended to. File errors throw IoError.
void WriteSimilarityMatrix(const Program& p, const SimilarityMatrix& m, const LabelList& labels,
                           const std::string& title, bool rewrite);

// Appends the d = 1 - s and then the d = sqrt(1 - s) matrix of m to the analysis output file,
// each when its setting is on, titled "Distances d=1-s (" + title + ")" and
// "Distances d=sqrt(1-s) (" + title + ")".
void WriteDistanceMatrices(const Program& p, const SimilarityMatrix& m, const std::string& title);

}  // namespace velk
