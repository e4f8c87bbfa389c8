// Consensus of one ladder-shaped tree (each cluster one leaf larger than the one inside it): the
// clusters as bitsets with the one-pass container search, beside the pairwise search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "trees/consensus.h"

namespace {

// Drops every error and answers OK to every question, so no run waits on a prompt.
class Quiet : public velk::Reporter {
 public:
  void Error(const std::string&) override {}
  velk::Answer Ask(const std::string&, const std::string&, velk::Buttons) override {
    return velk::Answer::OK;
  }
};

// For 3 leaves this gives "((a1,a2),a3);", whose nested clusters have 2 up to all leaves.
std::string Ladder(size_t leaves) {
  std::string t(leaves - 1, '(');
  t += "a1";
  for (size_t i = 2; i <= leaves; ++i) t += ",a" + std::to_string(i) + ")";
  return t + ";";
}

void BM_StrictConsensusOfALadder(benchmark::State& state) {
  const std::vector<std::string> trees{Ladder(static_cast<size_t>(state.range(0)))};
  Quiet quiet;
  // One tree's strict consensus at 5000 and 20000 leaves, parse included.
  for (auto _ : state) benchmark::DoNotOptimize(velk::StrictConsensus(trees, quiet, false));
}
BENCHMARK(BM_StrictConsensusOfALadder)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LadderTreeWithPairwiseContainers(benchmark::State& state) {
  const std::vector<std::string> trees{Ladder(static_cast<size_t>(state.range(0)))};
  Quiet quiet;
  // Built once before the loop, so each timed round covers only the tree built from the table.
  const velk::ClusterTable table = velk::CountAllTreeClusters(trees, quiet);
  for (auto _ : state)
    benchmark::DoNotOptimize(velk::ConsensusTreeByPairs(velk::TTrees{}, table, 1, quiet));
}
BENCHMARK(BM_LadderTreeWithPairwiseContainers)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LadderTreeWithOnePassContainers(benchmark::State& state) {
  const std::vector<std::string> trees{Ladder(static_cast<size_t>(state.range(0)))};
  Quiet quiet;
  const velk::ClusterTable table = velk::CountAllTreeClusters(trees, quiet);
  for (auto _ : state)
    benchmark::DoNotOptimize(velk::ConsensusTree(velk::TTrees{}, table, 1, quiet));
}
BENCHMARK(BM_LadderTreeWithOnePassContainers)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
