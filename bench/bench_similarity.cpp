// Similarity matrices on random band data (40 % presences, 5 % missing cells), one thread but
// where a thread count is named.
//   Pack                 the 0/1/9 matrix to presence/absence bitsets (once per command)
//   Fill/<form>/<isa>    the pair counts and coefficients into the triangle, data packed
//   PackAndFill          what "Stan&dard Similarity" computes: pack + standard Jaccard
//   MinMax               minimum and maximum Jaccard together (one pack, two fills)
//   Slot                 5000 x 1000: the counts alone, the fill into a reused slot and into a
//                        fresh matrix (on large pages and on small ones), on one thread and two;
//                        the counts and the fill with the AVX2 kernel
//   Reference            the plain cell-by-cell fill; it walks every locus of every pair, so
//                        it runs on 500 individuals, beside the fast fill at the same size
//   Average              "&Average Similarity" draws, JC = 100, 500 individuals: the direct
//                        draw lo + (hi - lo) u beside the acceptance rule (draw u until it falls
//                        in [lo, hi]); the min and max fills are not timed
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/dataset.h"
#include "stats/average.h"
#include "stats/pair_counts.h"
#include "stats/similarity.h"

namespace velk {
namespace {

class QuietReporter : public Reporter {
 public:
  void Error(const std::string&) override {}
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
};

DataSet RandomData(uint16_t indivs, uint16_t loci) {
  DataSet d;
  d.IndivCount = indivs;
  d.LocusCount = loci;
  d.DataMatrix.resize(static_cast<size_t>(indivs) * loci);
  std::mt19937_64 gen(42u + indivs * 7u + loci);
  std::uniform_real_distribution<double> u(0, 1);
  for (uint8_t& c : d.DataMatrix) {
    const double x = u(gen);
    c = x < 0.05 ? kMissing : x < 0.45 ? kPresent : kAbsent;
  }
  d.DataLoaded = true;
  return d;
}

const DataSet& Data(uint16_t indivs, uint16_t loci) {
  static DataSet big = RandomData(2000, 2000);
  static DataSet small = RandomData(500, 2000);
  if (indivs == 2000 && loci == 2000) return big;
  if (indivs == 500 && loci == 2000) return small;
  static DataSet other;
  other = RandomData(indivs, loci);
  return other;
}

void Pack(benchmark::State& state) {
  const DataSet& d = Data(2000, 2000);
  for (auto _ : state) {
    PackedBands packed(d);
    benchmark::DoNotOptimize(packed.View().presence);
  }
}
BENCHMARK(Pack)->Name("Pack/2000x2000")->Unit(benchmark::kMillisecond);

void Fill(benchmark::State& state, SimForm form, KernelIsa isa, uint16_t n) {
  if (!KernelIsaSupported(isa)) {
    state.SkipWithError("this processor lacks the instruction set");
    return;
  }
  const DataSet& d = Data(n, 2000);
  const PackedBands packed(d);
  QuietReporter quiet;
  SimilarityMatrix m(n);
  for (auto _ : state) {
    ComputeMatrix(form, packed, kJaccard, 6.0, m, quiet, isa);
    benchmark::DoNotOptimize(m.v.data());
    benchmark::ClobberMemory();
  }
}

void PackAndFill(benchmark::State& state) {
  const DataSet& d = Data(2000, 2000);
  QuietReporter quiet;
  SimilarityMatrix m(2000);
  for (auto _ : state) {
    const PackedBands packed(d);
    ComputeStandardMatrix(packed, kJaccard, 6.0, m, quiet);
    benchmark::DoNotOptimize(m.v.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PackAndFill)->Name("PackAndFill/Standard/best/2000x2000")->Unit(benchmark::kMillisecond);

void MinMax(benchmark::State& state) {
  const DataSet& d = Data(2000, 2000);
  QuietReporter quiet;
  SimilarityMatrix lo(2000), hi(2000);
  for (auto _ : state) {
    const PackedBands packed(d);
    ComputeMinimumMatrix(packed, kJaccard, 6.0, lo, quiet);
    ComputeMaximumMatrix(packed, kJaccard, 6.0, hi, quiet);
    benchmark::DoNotOptimize(lo.v.data());
    benchmark::DoNotOptimize(hi.v.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MinMax)->Name("PackAndFill/MinPlusMax/best/2000x2000")->Unit(benchmark::kMillisecond);

// "Stan&dard Similarity" at 5000 x 1000 (data packed): the pair counts alone (no matrix
// written), the fill into the slot it filled before (what a repeated command costs: no memory
// taken, nothing cleared), and the fill into a fresh zeroed matrix each time.
void SlotCounts(benchmark::State& state) {
  const DataSet& d = Data(5000, 1000);
  const PackedBands packed(d);
  for (auto _ : state) {
    uint64_t sum = 0;
    ForEachPairCount(packed, PairQuantities::SharedDiff, BestKernelIsa(),
                     [&](uint32_t, uint32_t, uint32_t x, uint32_t y) { sum += x ^ y; });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(SlotCounts)->Name("Slot/5000x1000/counts-alone")->Unit(benchmark::kMillisecond);

// Modes: 0 into the slot, 1 into a fresh matrix on large pages, 2 fresh on small pages; the
// second argument is the thread count.
void SlotFill(benchmark::State& state) {
  const DataSet& d = Data(5000, 1000);
  const PackedBands packed(d);
  QuietReporter quiet;
  const int mode = static_cast<int>(state.range(0));
  const unsigned threads = static_cast<unsigned>(state.range(1));
  const LargePageRule before =
      MatrixValues::UseLargePages(mode == 1 ? LargePageRule::Always : LargePageRule::Never);
  SimilarityMatrix m(5000);
  // The slot has been filled before: its pages are the process's already. (The first touch of
  // 200 MB can cost far more than the fill itself, and one such iteration can be all that runs.)
  if (mode == 0)
    ComputeMatrix(SimForm::Standard, packed, kJaccard, 6.0, m, quiet, BestKernelIsa(), threads);
  for (auto _ : state) {
    if (mode != 0) {
      m = SimilarityMatrix();
      m = SimilarityMatrix(5000);
    }
    ComputeMatrix(SimForm::Standard, packed, kJaccard, 6.0, m, quiet, BestKernelIsa(), threads);
    benchmark::DoNotOptimize(m.v.data());
    benchmark::ClobberMemory();
  }
  MatrixValues::UseLargePages(before);
  const char* where[] = {"into the slot", "fresh matrix, large pages", "fresh matrix, small pages"};
  state.SetLabel(std::string(where[mode]) + ", " + std::to_string(threads) + " thread(s)");
}
BENCHMARK(SlotFill)
    ->Name("Slot/5000x1000/fill")
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond);

// The counts alone and the fill into the slot with the AVX2 kernel and its quotients, what a
// processor without AVX-512 runs (one thread).
void SlotAvx2(benchmark::State& state) {
  if (!KernelIsaSupported(KernelIsa::Avx2)) {
    state.SkipWithError("no AVX2");
    return;
  }
  const DataSet& d = Data(5000, 1000);
  const PackedBands packed(d);
  QuietReporter quiet;
  SimilarityMatrix m(5000);
  const bool fill = state.range(0) == 1;
  if (fill) ComputeMatrix(SimForm::Standard, packed, kJaccard, 6.0, m, quiet, KernelIsa::Avx2, 1);
  for (auto _ : state) {
    if (fill) {
      ComputeMatrix(SimForm::Standard, packed, kJaccard, 6.0, m, quiet, KernelIsa::Avx2, 1);
      benchmark::DoNotOptimize(m.v.data());
      benchmark::ClobberMemory();
    } else {
      uint64_t sum = 0;
      ForEachPairCount(packed, PairQuantities::SharedDiff, KernelIsa::Avx2,
                       [&](uint32_t, uint32_t, uint32_t x, uint32_t y) { sum += x ^ y; });
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetLabel(fill ? "fill into the slot" : "counts alone");
}
BENCHMARK(SlotAvx2)->Name("Slot/5000x1000/avx2")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The plain fill: nine counts per pair, cell by cell, then the formula.
void Reference(benchmark::State& state) {
  const DataSet& d = Data(500, 2000);
  QuietReporter quiet;
  SimilarityMatrix m(500);
  for (auto _ : state) {
    for (unsigned i = 1; i <= d.IndivCount; ++i)
      for (unsigned j = 1; j <= i; ++j)
        m.At(i, j) = CoefficientValue(kJaccard, SimForm::Standard, CountPair(d, i, j), 6.0, quiet);
    benchmark::DoNotOptimize(m.v.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Reference)
    ->Name("Reference/Standard/cell-by-cell/500x2000")
    ->Unit(benchmark::kMillisecond);

// The acceptance rule as first written: draw until the value falls in [lo, hi].
void AcceptanceDraw(const SimilarityMatrix& lo, const SimilarityMatrix& hi, uint32_t jc,
                    Random& rng, SimilarityMatrix& mean, SimilarityMatrix& var,
                    SimilarityMatrix& sd) {
  for (size_t k = 0; k < lo.v.size(); ++k) {
    const long double a = lo.v[k], b = hi.v[k];
    if (a == b || std::isnan(a) || std::isnan(b)) {
      mean.v[k] = b;
      var.v[k] = sd.v[k] = 0;
      continue;
    }
    long double sum = 0, squares = 0;
    for (uint32_t taken = 0; taken < jc;) {
      const long double x = rng.UniformReal();
      if (x < a || x > b) continue;
      sum += x;
      squares += x * x;
      ++taken;
    }
    const long double m = sum / jc;
    mean.v[k] = m;
    var.v[k] = (squares - static_cast<long double>(jc) * m * m) / (jc - 1.0L);
    sd.v[k] = std::sqrt(var.v[k]);
  }
}

void Average(benchmark::State& state, bool direct) {
  const DataSet& d = Data(500, 2000);
  QuietReporter quiet;
  const PackedBands packed(d);
  SimilarityMatrix lo(500), hi(500), mean(500), var(500), sd(500);
  ComputeMinimumMatrix(packed, kJaccard, 6.0, lo, quiet);
  ComputeMaximumMatrix(packed, kJaccard, 6.0, hi, quiet);
  Random rng;
  rng.Seed(1);
  for (auto _ : state) {
    if (direct)
      DrawAverageMatrix(lo, hi, lo.v.size(), 100, rng, mean, var, sd);
    else
      AcceptanceDraw(lo, hi, 100, rng, mean, var, sd);
    benchmark::DoNotOptimize(mean.v.data());
    benchmark::ClobberMemory();
  }
}

void Register() {
  SetDefaultThreads(1);  // one thread unless a benchmark names its count
  for (KernelIsa isa : kAllKernelIsas) {
    for (SimForm form : {SimForm::Standard, SimForm::Minimum, SimForm::Maximum}) {
      const std::string f = form == SimForm::Standard  ? "Standard"
                            : form == SimForm::Minimum ? "Minimum"
                                                       : "Maximum";
      benchmark::RegisterBenchmark(("Fill/" + f + "/" + KernelIsaName(isa) + "/2000x2000").c_str(),
                                   [=](benchmark::State& s) { Fill(s, form, isa, 2000); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark(
      ("Fill/Standard/" + std::string(KernelIsaName(BestKernelIsa())) + "/500x2000").c_str(),
      [](benchmark::State& s) { Fill(s, SimForm::Standard, BestKernelIsa(), 500); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Average/JC100/direct-draw/500x2000", [](benchmark::State& s) {
    Average(s, true);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Average/JC100/acceptance-rule-reference/500x2000",
                               [](benchmark::State& s) { Average(s, false); })
      ->Unit(benchmark::kMillisecond);
}

const int registered = (Register(), 0);

}  // namespace
}  // namespace velk
