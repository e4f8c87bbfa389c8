// The consensus builder on tree texts, one a line (the first byte, when the input starts with
// 0xFF, is the majority-rule threshold in percent). Properties: the one-pass search of the
// clusters' containers gives the tree the pairwise search gives, and a consensus text holds the
// leaves of the first tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "trees/consensus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velk;
  using namespace velk::fuzz;
  if (size > 65536) return 0;  // long enough for ladders of some thousand leaves
  std::string text(reinterpret_cast<const char*>(data), size);
  uint8_t percent = 50;
  if (!text.empty() && static_cast<uint8_t>(text[0]) == 0xFF) {
    percent = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 50;
    text.erase(0, std::min<size_t>(2, text.size()));
  }
  std::vector<std::string> trees;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) trees.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (trees.empty()) return 0;

  QuietReporter reporter;
  if (ConsensusInputRefusal(trees)) return 0;
  const ClusterTable table = CountAllTreeClusters(trees, reporter);
  const uint32_t count = static_cast<uint32_t>(trees.size());
  for (const TTrees& options : {TTrees{0, 0, 1.0}, TTrees{0, 1, percent / 100.0}}) {
    QuietReporter a, b;
    const auto fast = ConsensusTree(options, table, count, a);
    const auto plain = ConsensusTreeByPairs(options, table, count, b);
    if (fast != plain || a.last != b.last) std::abort();
    if (!fast) continue;
    // Each leaf of the first tree once (a label written twice there is written twice).
    std::vector<str20> written = ParseLeafTree(*fast).leaves;
    std::vector<str20> leaves = table.labels();
    std::sort(written.begin(), written.end());
    std::sort(leaves.begin(), leaves.end());
    if (written != leaves) std::abort();
  }
  MajorityRuleConsensus(trees, percent, reporter);
  return 0;
}
