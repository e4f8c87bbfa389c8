// "Shannon &t-tests" (handler tests1Click): Shannon values of the ticked groups and t-tests of
// every pair of them, appended to the analysis output file.
#pragma once

#include "app/program.h"
#include "app/ui.h"

namespace velk {

void tests1Click(Program& p, Ui& ui);

}  // namespace velk
