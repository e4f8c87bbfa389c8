// AMOVA with 999 permutations for 2000 individuals x 1000 loci (40 % presences, 5 % missing
// cells) in 10 populations: the distance matrix from packed bands against the cell-by-cell
// count, and the permutation tests on one and two threads against the plain test that sums
// every pair of the triangle per permutation (fewer permutations; compare permutations/s).
// bench/amova_ade4.R times ade4's amova + randtest on data of the same shape.
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/stats/amova_reference.h"
#include "stats/amova.h"

namespace velk {
namespace {

constexpr uint32_t kN = 2000, kL = 1000, kPops = 10;

const amova_reference::Band& Data() {
  static const amova_reference::Band band = [] {
    std::mt19937 rng(2024);
    return amova_reference::RandomBands(rng, kN, kL, 0.4, 0.05);
  }();
  return band;
}

const AmovaDesign& Design() {
  static const AmovaDesign design = [] {
    AmovaDesign d;
    d.pops = kPops;
    for (uint32_t i = 0; i < kN; ++i) d.pop.push_back(i * kPops / kN);
    return d;
  }();
  return design;
}

// The same individuals with populations 0-4 and 5-9 in two regions.
const AmovaDesign& TwoLevelDesign() {
  static const AmovaDesign design = [] {
    AmovaDesign d = Design();
    d.regions = 2;
    for (uint32_t p = 0; p < kPops; ++p) d.region.push_back(p < kPops / 2 ? 0 : 1);
    return d;
  }();
  return design;
}

const AmovaDistances& Distances() {
  static const AmovaDistances d =
      *AmovaDistanceMatrix(Data().View(), AmovaMissing::Pairwise).distances;
  return d;
}

void DistanceMatrix(benchmark::State& state) {
  for (auto _ : state) {
    auto r = AmovaDistanceMatrix(Data().View(), AmovaMissing::Pairwise);
    benchmark::DoNotOptimize(r.distances->tri.data());
  }
}
BENCHMARK(DistanceMatrix)->Unit(benchmark::kMillisecond);

void DistanceMatrixReference(benchmark::State& state) {
  const MatrixView m = Data().View();
  std::vector<double> tri(AmovaDistances::Index(kN, 0));
  for (auto _ : state) {
    for (uint32_t i = 1; i < kN; ++i)
      for (uint32_t j = 0; j < i; ++j)
        tri[AmovaDistances::Index(i, j)] =
            amova_reference::PlainDistance(m, AmovaMissing::Pairwise, i, j);
    benchmark::DoNotOptimize(tri.data());
  }
}
BENCHMARK(DistanceMatrixReference)->Unit(benchmark::kMillisecond)->Iterations(1);

// Arguments: permutations, threads.
void Permutations(benchmark::State& state) {
  AmovaOptions o;
  o.permutations = static_cast<uint32_t>(state.range(0));
  o.threads = static_cast<unsigned>(state.range(1));
  o.seed = 7;
  long double p = 0;
  for (auto _ : state) {
    const AmovaResult r = RunAmova(Distances(), Design(), o);
    p = r.p[0];
    benchmark::DoNotOptimize(p);
  }
  state.counters["permutations/s"] = benchmark::Counter(
      static_cast<double>(o.permutations) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["p"] = static_cast<double>(p);
}
BENCHMARK(Permutations)
    ->Args({999, 1})
    ->Args({999, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two levels: three tests of 999 permutations; Phi_PT's test sums within both populations and
// regions.
void TwoLevelPermutations(benchmark::State& state) {
  AmovaOptions o;
  o.permutations = static_cast<uint32_t>(state.range(0));
  o.threads = static_cast<unsigned>(state.range(1));
  o.seed = 7;
  for (auto _ : state) {
    const AmovaResult r = RunAmova(Distances(), TwoLevelDesign(), o);
    benchmark::DoNotOptimize(r.p.data());
  }
}
BENCHMARK(TwoLevelPermutations)->Args({999, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

void PermutationsReference(benchmark::State& state) {
  const uint32_t perms = static_cast<uint32_t>(state.range(0));
  long double phi = 0;
  for (auto _ : state) {
    for (uint32_t k = 0; k < perms; ++k)
      phi += amova_reference::PlainPermutedPhi(Distances(), Design(),
                                               AmovaScheme::IndividualsAmongAll, 7, 0, k);
    benchmark::DoNotOptimize(phi);
  }
  state.counters["permutations/s"] = benchmark::Counter(
      static_cast<double>(perms) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PermutationsReference)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velk
