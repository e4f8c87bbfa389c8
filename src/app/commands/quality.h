// The data-quality summary of a newly loaded data set and "Data &Quality Report".
#pragma once

#include <string>

#include "core/dataset.h"

namespace velk {

// The status line after a successful load: individuals, loci and the share of missing cells.
std::string LoadSummaryText(const DataSet& d);

}  // namespace velk
