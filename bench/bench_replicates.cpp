// Replicate tree series and their consensus:
//   BootstrapConsensus  1000 bootstrap trees (loci resampled, standard Jaccard, UPGMA, Newick)
//                       of 200 individuals x 500 loci (40 % presences, 5 % missing) plus their
//                       majority-rule consensus, on 1 and 2 threads;
//   PlainBootstrapConsensus  the same the plain way, at 100 trees: a resampled byte matrix per
//                       replicate, packed in full, 1 - s as a matrix of its own, UPGMA without a
//                       workspace, clusters as label lists looked up entry by entry;
//   AverageTreeSeries   R-support's series at r = 1000 draws: TR = 100 average trees of the
//                       example data (examples/example.txt), on 1 and 2 threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/reader.h"
#include "stats/pair_counts.h"
#include "stats/resample.h"
#include "stats/similarity.h"
#include "trees/consensus.h"
#include "trees/newick.h"
#include "trees/replicates.h"
#include "trees/upgma.h"
#include "util/format.h"

namespace velk {
namespace {

// Error swallows every message and Ask answers OK to every question, so no call made while timing
// stops to wait for a user.
class QuietReporter : public Reporter {
 public:
  void Error(const std::string&) override {}
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
};

// View points into cells without copying, so the Data must outlive every view taken from it.
struct Data {
  std::vector<uint8_t> cells;
  LabelList labels;
  uint32_t n = 0, L = 0;
  MatrixView View() const { return {cells.data(), n, L}; }
};

// Built once on first call from a fixed seed, so every benchmark and every run sees the same
// 100000 cells; x in 0..99 maps 0..4 to 9, 5..44 to 1 and 45..99 to 0, about 5 %, 40 % and 55 % of
// the cells, e.g. x = 3 gives 9, x = 20 gives 1, x = 70 gives 0.
const Data& Random200x500() {
  static const Data d = [] {
    Data d;
    d.n = 200;
    d.L = 500;
    std::mt19937_64 g(20261213);
    for (size_t k = 0; k < size_t{d.n} * d.L; ++k) {
      const unsigned x = g() % 100;
      d.cells.push_back(x < 5 ? 9 : x < 45 ? 1 : 0);
    }
    // Row i (from 1) is labelled OTU followed by i, so OTU1 to OTU200.
    for (unsigned i = 1; i <= d.n; ++i) d.labels.push_back("OTU" + IntToText(i));
    return d;
  }();
  return d;
}

// Shared by the series and the plain loop; with seed 1 the plain loop's ReplicateSeed(s.seed, i)
// gives replicate i the same seed on both paths, and tree_name names it BSJaccard followed by i.
SeriesSettings Bootstrap(uint32_t runs, unsigned threads) {
  SeriesSettings s;
  s.kind = SeriesKind::BootstrapStandard;
  s.runs = runs;
  s.seed = 1;
  s.threads = threads;
  s.tree_name = [](uint32_t i) { return "BSJaccard" + IntToText(i); };
  return s;
}

void BootstrapConsensus(benchmark::State& state) {
  const Data& d = Random200x500();
  const SeriesSettings s =
      Bootstrap(static_cast<uint32_t>(state.range(0)), static_cast<unsigned>(state.range(1)));
  QuietReporter quiet;
  // trees is made fresh each iteration, so the consensus sees exactly the runs trees of that
  // series.
  for (auto _ : state) {
    std::vector<std::string> trees;
    RunTreeSeries(d.View(), d.labels, s, [&](uint32_t, ReplicateOutput& out) {
      trees.push_back(std::move(out.tree));
      return true;
    });
    const ConsensusResult c = MajorityRuleConsensus(trees, 70, quiet);
    benchmark::DoNotOptimize(c.text);
  }
  state.SetLabel("VELK, " + std::to_string(state.range(1)) + " thread(s)");
}
// Args are (runs, threads); one iteration each, timed on the wall clock so that work spread over
// two threads counts as elapsed time, not summed CPU time.
BENCHMARK(BootstrapConsensus)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The consensus alone, over the 1000 trees of the series above.
void MajorityRuleOf1000Trees(benchmark::State& state) {
  // The 1000 trees are made once, on two threads, before the timing loop, so only
  // MajorityRuleConsensus is timed.
  static const std::vector<std::string> trees = [] {
    std::vector<std::string> t;
    const Data& d = Random200x500();
    RunTreeSeries(d.View(), d.labels, Bootstrap(1000, 2), [&](uint32_t, ReplicateOutput& out) {
      t.push_back(std::move(out.tree));
      return true;
    });
    return t;
  }();
  QuietReporter quiet;
  for (auto _ : state) {
    const ConsensusResult c = MajorityRuleConsensus(trees, 70, quiet);
    benchmark::DoNotOptimize(c.text);
  }
  state.SetLabel("VELK, consensus only");
}
BENCHMARK(MajorityRuleOf1000Trees)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainBootstrapConsensus(benchmark::State& state) {
  const Data& d = Random200x500();
  const SeriesSettings s = Bootstrap(static_cast<uint32_t>(state.range(0)), 1);
  QuietReporter quiet;
  for (auto _ : state) {
    std::vector<std::string> trees;
    std::vector<uint8_t> cells;
    for (uint32_t i = 1; i <= s.runs; ++i) {
      // A fresh generator per replicate, seeded from the replicate number, so replicate i's draw
      // does not depend on the replicates before it.
      Random rng;
      rng.Seed(ReplicateSeed(s.seed, i));
      ResampleLoci(d.View(), cells, rng);
      // The casts to uint16_t hold n = 200 without loss.
      const PackedBands packed(cells.data(), static_cast<uint16_t>(d.n), d.L);
      SimilarityMatrix m(static_cast<uint16_t>(d.n));
      ComputeStandardMatrix(packed, 0, 6.0, m, quiet);
      NodeTable nodes(2 * d.n);
      UPGMA(DistanceTransform(m), nodes, static_cast<uint16_t>(d.n), d.labels, quiet);
      // A tree that NewickText does not return is stored as an empty string.
      trees.push_back(NewickText(nodes, s.tree_name(i), quiet).value_or(""));
    }
    // Clusters counted as lists of labels, each compared with every entry met so far.
    const std::vector<str20> labels = LeafLabels(trees[0], TreeForm::Plain);
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (const auto& tree : trees)
      for (const auto& list : TreeClusters(tree)) {
        std::string bytes(labels.size(), '0');
        size_t start = 0;
        // The last piece has no comma after it: find gives npos, min clamps end to list.size(),
        // and start then passes the size; e.g. "A,B" yields "A" (0..1), then "B" (2..3), then
        // start 4 ends the loop.
        while (start <= list.size()) {
          const size_t end = std::min(list.find(',', start), list.size());
          const auto it = std::find(labels.begin(), labels.end(), list.substr(start, end - start));
          bytes[it - labels.begin()] = '1';
          start = end + 1;
        }
        // Each cluster is searched linearly through every distinct cluster kept so far.
        auto hit = std::find_if(entries.begin(), entries.end(),
                                [&](const auto& e) { return e.first == bytes; });
        if (hit == entries.end()) {
          entries.emplace_back(bytes, 1);
        } else {
          ++hit->second;
        }
      }
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetLabel("plain reference, 1 thread");
}
BENCHMARK(PlainBootstrapConsensus)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void AverageTreeSeries(benchmark::State& state) {
  // Read once; a failed read leaves n at 0, which the check below turns into a skipped run.
  // VELK_EXAMPLES is joined to "/example.txt" by literal concatenation, so it must expand to a
  // string literal.
  static Data d = [] {
    Data d;
    DataSet set;
    QuietReporter quiet;
    FileFormat format;
    if (ReadDataFile(VELK_EXAMPLES "/example.txt", format, set, quiet) != ReadResult::Success)
      return d;
    d.cells = set.DataMatrix;
    d.labels = set.IndivLabels;
    d.n = set.IndivCount;
    d.L = set.LocusCount;
    return d;
  }();
  if (d.n == 0) {
    state.SkipWithError("examples/example.txt could not be read");
    return;
  }
  SeriesSettings s;
  s.kind = SeriesKind::MultipleAverage;
  s.runs = 100;
  s.jc = 1000;
  s.seed = 1;
  s.threads = static_cast<unsigned>(state.range(0));
  s.tree_name = [](uint32_t i) { return "AvgJacc1000x" + IntToText(i); };
  for (auto _ : state) {
    uint32_t trees = 0;
    // Trees are counted, not kept, so only the series itself is timed; the comma expression
    // increments and then returns true.
    RunTreeSeries(d.View(), d.labels, s, [&](uint32_t, ReplicateOutput&) { return ++trees, true; });
    benchmark::DoNotOptimize(trees);
  }
  state.SetLabel("VELK, TR=100 r=1000, " + std::to_string(state.range(0)) + " thread(s)");
}
// The argument is the thread count; with no Iterations the library chooses how many rounds to run.
BENCHMARK(AverageTreeSeries)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velk
