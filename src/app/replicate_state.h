// What "Reproducibility From Replicates..." and "Clone Groups..." keep between runs: the values
// of their dialogs, and the replicate pairs last found, from which the clone threshold is
// suggested.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velk {

struct ReplicateState {
  // "Reproducibility From Replicates..."
  int rule = 0;  // 0 the name suffix, 1 the members of the group "Replicates"
  std::string suffix = "_R";
  bool remove = false;
  std::string error_threshold = "5";  // percent
  std::string replicate_table;        // tab-separated table file; empty: none
  // The pairs of the last run, by name: (replicate, individual).
  std::vector<std::pair<std::string, std::string>> pairs;

  // "Clone Groups..."
  std::string clone_threshold = "0";
  int linkage = 2;       // 0 nearest, 1 average, 2 farthest neighbour
  int clone_action = 0;  // 0 write only, 1 add the groups "Clones/n", 2 clone-corrected data set
  int population_level = 2;  // the level of the groups that are the populations (2: below AllData)
  std::string clone_table;
};

}  // namespace velk
