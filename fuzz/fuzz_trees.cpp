// The tree-file reader, and every tree text it gives taken apart into leaf labels (both forms)
// and clusters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "trees/newick.h"
#include "util/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velk;
  using namespace velk::fuzz;
  WriteInput(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> trees;
  try {
    trees = ReadTreeFile(InputPath());
  } catch (const IoError&) {
    std::abort();  // the file was just written: it can be read
  }
  for (const std::string& tree : trees) {
    for (const str20& label : LeafLabels(tree, TreeForm::Plain))
      if (label.size() > 20) std::abort();
    LeafLabels(tree, TreeForm::Annotated);
    size_t total = 0;
    for (const std::string& cluster : TreeClusters(tree)) total += cluster.size();
    if (total > tree.size() * tree.size()) std::abort();
  }
  return 0;
}
