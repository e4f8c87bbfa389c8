// What the replicate tree series and the R-support analysis share: the data they need and the
// number of threads a series runs on.
#pragma once

#include <cstdint>

#include "app/program.h"
#include "app/ui.h"
#include "trees/replicates.h"

namespace velk {

// The ReplicateThreads setting, or the process's thread count (velk-batch --threads) when it is 0.
unsigned SeriesThreads(const Settings& s);
// A loaded data set of 2 ... 21845 individuals and at least one locus; else an error box.
bool RequireTreeData(const Program& p, Ui& ui);
// At least one draw per average entry; else an error box.
bool RequireDraws(uint32_t jc, Ui& ui);

}  // namespace velk
