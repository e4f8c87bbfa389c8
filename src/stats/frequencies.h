// Band-presence frequencies per locus and per individual.
#pragma once

#include <optional>
#include <vector>

#include "core/matrix_view.h"
#include "util/reporter.h"

namespace velk {

// Mode 1: presences of the locus / n. Mode 0: presences of the locus / presences of the whole
// matrix. A cell code other than 0, 1 or 9 shows "Frequencies: Data Matrix Error" and gives
// nothing. With mode 0 and no presence at all the quotients are NaN; callers that cannot use
// them check first.
std::optional<std::vector<long double>> LocusFrequencies(const MatrixView& m, int mode,
                                                         Reporter& reporter);
// Presences of each individual / L; "Frequencies (indiv): Data Matrix Error" on a bad code.
std::optional<std::vector<long double>> IndividualFrequencies(const MatrixView& m,
                                                              Reporter& reporter);

}  // namespace velk
