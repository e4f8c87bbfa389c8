// Gene diversity and Fst with 1000 bootstrap replicates over loci for 6000 individuals x 60000
// loci (random bands, 40 % presences with population-specific frequencies, 5 % missing cells)
// in 30 populations of 200: VELK on one and two threads beside a plain reference that counts
// cell by cell through the population of each individual and draws each replicate's loci with
// the standard library. Also the private and common bands of the same data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "stats/popgen/bands.h"
#include "stats/popgen/diversity.h"

namespace velk {
namespace {

constexpr uint32_t kN = 6000, kL = 60000, kPops = 30, kBootstraps = 1000;

struct Data {
  std::vector<uint8_t> cells;
  std::vector<uint32_t> pop;
  MatrixView View() const { return {cells.data(), kN, kL}; }
};

const Data& TheData() {
  static const Data d = [] {
    Data d;
    for (uint32_t i = 0; i < kN; ++i) d.pop.push_back(i * kPops / kN);
    d.cells.resize(static_cast<size_t>(kN) * kL);
    std::mt19937_64 g(2026);
    for (uint32_t l = 0; l < kL; ++l) {
      uint32_t threshold[kPops];  // presence frequency per population, around 0.4
      for (uint32_t j = 0; j < kPops; ++j)
        threshold[j] = static_cast<uint32_t>((0.25 + 0.3 * ((g() >> 11) * 0x1.0p-53)) * 65536);
      uint8_t* c = d.cells.data() + static_cast<size_t>(l) * kN;
      for (uint32_t i = 0; i < kN; i += 4) {
        const uint64_t r = g();
        for (uint32_t k = 0; k < 4 && i + k < kN; ++k) {
          const uint32_t u = static_cast<uint32_t>(r >> (16 * k)) & 0xffff;
          c[i + k] = u < 3277 ? 9 : (u % 60000 < threshold[d.pop[i + k]] ? 1 : 0);
        }
      }
    }
    return d;
  }();
  return d;
}

void GeneDiversity(benchmark::State& state) {
  DiversityOptions o;
  o.bootstraps = static_cast<uint32_t>(state.range(1));
  o.threads = static_cast<unsigned>(state.range(0));
  o.seed = 7;
  long double fst = 0;
  TheData();  // made once, outside the timing
  for (auto _ : state) {
    const DiversityResult r = RunGeneDiversity(TheData().View(), TheData().pop, kPops, o, {});
    fst = r.fst;
    benchmark::DoNotOptimize(r.fst_se);
  }
  state.counters["Fst"] = static_cast<double>(fst);
}
// Arguments: threads, bootstrap replicates (0 shows the pass over the data alone).
BENCHMARK(GeneDiversity)
    ->Args({1, kBootstraps})
    ->Args({2, kBootstraps})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The plain way: a population lookup per cell, the square-root estimate per population and
// locus, Ht and Hw per locus, then each replicate draws its loci and sums them.
void GeneDiversityReference(benchmark::State& state) {
  const Data& d = TheData();  // made once, outside the timing
  long double fst = 0;
  for (auto _ : state) {
    std::vector<double> ht(kL), hw(kL);
    std::vector<uint32_t> present(kPops), scored(kPops);
    long double sht = 0, shw = 0;
    for (uint32_t l = 0; l < kL; ++l) {
      std::fill(present.begin(), present.end(), 0);
      std::fill(scored.begin(), scored.end(), 0);
      const uint8_t* c = d.cells.data() + static_cast<size_t>(l) * kN;
      for (uint32_t i = 0; i < kN; ++i)
        if (c[i] != 9) ++scored[d.pop[i]], present[d.pop[i]] += c[i];
      long double qbar = 0, var = 0, uh = 0;
      for (uint32_t j = 0; j < kPops; ++j) {
        const long double x = static_cast<long double>(scored[j] - present[j]) / scored[j];
        const long double q = std::sqrt(x), v = x > 0 ? (1 - x) / (4 * scored[j]) : 0;
        qbar += q, var += v, uh += 2 * q * (1 - q) + 2 * v;
      }
      qbar /= kPops;
      ht[l] = static_cast<double>(2 * qbar * (1 - qbar) + 2 * var / (kPops * kPops));
      hw[l] = static_cast<double>(uh / kPops);
      sht += ht[l], shw += hw[l];
    }
    fst = (sht - shw) / sht;
    std::mt19937_64 g(7);
    std::uniform_int_distribution<uint32_t> pick(0, kL - 1);
    std::vector<long double> reps(kBootstraps);
    for (uint32_t b = 0; b < kBootstraps; ++b) {
      long double t = 0, w = 0;
      for (uint32_t k = 0; k < kL; ++k) {
        const uint32_t l = pick(g);
        t += ht[l], w += hw[l];
      }
      reps[b] = (t - w) / t;
    }
    benchmark::DoNotOptimize(reps.data());
  }
  state.counters["Fst"] = static_cast<double>(fst);
}
BENCHMARK(GeneDiversityReference)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrivateAndCommonBands(benchmark::State& state) {
  TheData();
  for (auto _ : state) {
    const BandPatterns r = ComputeBandPatterns(TheData().View(), TheData().pop, kPops,
                                               static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(r.pops.data());
  }
}
BENCHMARK(PrivateAndCommonBands)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velk
