// What "&Load" and "&File" > "&Import" share.
#pragma once

#include <string>

#include "app/program.h"

namespace velk {

// A new data set read from `path` took the place of the previous one (or a failed read released
// it): what was computed from or kept aside of the previous one is dropped, and the
// reproducibility record starts over with the file.
void DataSetReplaced(Program& p, const std::string& path);

}  // namespace velk
