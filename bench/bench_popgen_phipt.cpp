// The Mantel test with 999 permutations for 2000 individuals on one thread, beside a plain test
// that sums every pair in extended precision per permutation (fewer permutations; compare
// permutations/s); pairwise PhiPT for 45 populations of 131 individuals in all with 999
// permutations per pair, beside the plain count that sums every pair of each permuted pair.
// bench/mantel_vegan.R times vegan's mantel on matrices of the same shape.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "../tests/stats/amova_reference.h"
#include "stats/popgen/mantel.h"
#include "stats/popgen/phipt.h"

namespace velk {
namespace {

constexpr uint32_t kMantelN = 2000, kPerms = 999;

// Places in a square, genetic distances rising with distance plus noise.
const std::pair<PairTriangle, PairTriangle>& MantelData() {
  static const std::pair<PairTriangle, PairTriangle> data = [] {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> x(kMantelN), y(kMantelN);
    for (uint32_t i = 0; i < kMantelN; ++i) x[i] = 100 * u(rng), y[i] = 100 * u(rng);
    PairTriangle g(kMantelN), geo(kMantelN);
    for (uint32_t i = 1; i < kMantelN; ++i)
      for (uint32_t j = 0; j < i; ++j) {
        const double d = std::hypot(x[i] - x[j], y[i] - y[j]);
        geo.v[PairTriangle::Index(i, j)] = d;
        g.v[PairTriangle::Index(i, j)] = 0.2 + 0.001 * d + 0.3 * u(rng);
      }
    return std::make_pair(std::move(g), std::move(geo));
  }();
  return data;
}

void MantelVelk(benchmark::State& state) {
  const auto& [g, geo] = MantelData();
  MantelOptions o;
  o.permutations = kPerms;
  o.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    const MantelResult r = RunMantel(g, geo, o);
    benchmark::DoNotOptimize(r.p_greater);
  }
  state.counters["permutations/s"] = benchmark::Counter(
      static_cast<double>(kPerms) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(MantelVelk)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain test: every permutation's r from the two triangles, pair by pair.
void MantelPlain(benchmark::State& state) {
  const auto& [g, geo] = MantelData();
  const uint32_t perms = 20;
  std::vector<uint32_t> p;
  for (auto _ : state) {
    long double sum = 0;
    for (uint32_t k = 0; k < perms; ++k) {
      MantelPermutation(kMantelN, 1, k, p);
      long double sxy = 0;
      for (uint32_t i = 1; i < kMantelN; ++i)
        for (uint32_t j = 0; j < i; ++j) sxy += g.At(i, j) * geo.At(p[i], p[j]);
      sum += sxy;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["permutations/s"] = benchmark::Counter(
      static_cast<double>(perms) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(MantelPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// 131 individuals in 45 populations (41 of three, 4 of two), 200 loci.
struct PhiptData {
  AmovaDistances d;
  AmovaDesign design;
};
const PhiptData& Phipt() {
  static const PhiptData data = [] {
    std::mt19937 rng(45);
    PhiptData r;
    const amova_reference::Band band = amova_reference::RandomBands(rng, 131, 200, 0.4, 0.02);
    r.d = *AmovaDistanceMatrix(band.View(), AmovaMissing::Pairwise).distances;
    r.design.pops = 45;
    for (uint32_t p = 0; p < 45; ++p)
      for (uint32_t k = 0; k < (p < 41 ? 3u : 2u); ++k) r.design.pop.push_back(p);
    return r;
  }();
  return data;
}

void PairwisePhiptVelk(benchmark::State& state) {
  const PhiptData& data = Phipt();
  PairwisePhiptOptions o;
  o.permutations = kPerms;
  o.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    const PairwisePhiptResult r = RunPairwisePhipt(data.d, data.design, o);
    benchmark::DoNotOptimize(r.p.data());
  }
  state.counters["permutations/s"] =
      benchmark::Counter(990.0 * kPerms * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PairwisePhiptVelk)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain count: each pair's distances as their own matrix, every permuted Phi summed over
// every pair of it.
void PairwisePhiptPlain(benchmark::State& state) {
  const PhiptData& data = Phipt();
  const uint32_t perms = 99;
  for (auto _ : state) {
    long double sum = 0;
    for (uint32_t a = 1; a < 45; ++a)
      for (uint32_t b = 0; b < a; ++b) {
        const PairDesign pair = PairOf(data.design, a, b);
        AmovaDistances sub;
        sub.n = static_cast<uint32_t>(pair.members.size());
        sub.tri.resize(AmovaDistances::Index(sub.n, 0));
        for (uint32_t i = 1; i < sub.n; ++i)
          for (uint32_t j = 0; j < i; ++j)
            sub.tri[AmovaDistances::Index(i, j)] = data.d.At(pair.members[i], pair.members[j]);
        // Test 0: its Phi is the pair's PhiPT (the stream does not change the cost).
        for (uint32_t k = 0; k < perms; ++k)
          sum += amova_reference::PlainPermutedPhi(sub, pair.design,
                                                   AmovaScheme::IndividualsAmongAll, 1, 0, k);
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["permutations/s"] =
      benchmark::Counter(990.0 * perms * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PairwisePhiptPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velk
