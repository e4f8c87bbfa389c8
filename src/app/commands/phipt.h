// What "Pairwise PhiPT..." and "Mantel Test..." share: the populations of the current group
// selection and the distances AMOVA uses, checked for pairwise analyses, and the text of numbers
// in tab-separated files.
#pragma once

#include <optional>
#include <string>

#include "app/program.h"
#include "app/ui.h"
#include "stats/amova.h"
#include "stats/amova_design.h"

namespace velk {

struct PopulationPairs {
  std::string base;  // the group whose sub-groups are the populations
  AmovaHierarchy h;
  AmovaDistances d;
  uint32_t loci_used = 0;
};

// The group whose sub-groups are the populations of a pairwise analysis.
std::string PopulationBase(const Program& p);

// The populations (one level below the base) and their distances, or nothing after an "Error" box
// that says why: fewer than two populations, a population of one individual, individuals in no
// population or in several, no loci, a pair of individuals without a shared locus. `what` names
// the analysis in the messages.
std::optional<PopulationPairs> PopulationsForPairs(Program& p, Ui& ui, bool complete_loci,
                                                   const std::string& what);

// The last part of a group's name: "Pop1" for "AllData/Pop1".
std::string ShortGroupName(const std::string& name);

// "&Mantel Test..." (mantel.cpp).
void MantelTest1Click(Program& p, Ui& ui);

// A number for R or a spreadsheet: full precision, NA when undefined.
std::string TsvNumber(long double x);

}  // namespace velk
