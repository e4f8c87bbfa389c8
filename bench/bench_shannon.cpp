// Bootstrapped Shannon variance: the replicate series of the command (300000 replicates of
// 100 individuals x 1000 loci, 40 % presences, 5 % missing cells) against the straightforward
// series that copies, replaces, drops and counts every replicate (fewer replicates; compare the
// rates, replicates per second).
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/stats/shannon_reference.h"
#include "stats/resample.h"

namespace velk {
namespace {

class NullReporter : public Reporter {
 public:
  void Error(const std::string&) override {}
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
};

constexpr uint32_t kN = 100, kL = 1000;

const std::vector<uint8_t>& Cells() {
  static const std::vector<uint8_t> cells = [] {
    std::mt19937_64 gen(2024);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<uint8_t> c(static_cast<size_t>(kN) * kL);
    for (auto& x : c) {
      const double v = u(gen);
      x = v < 0.05 ? kMissing : v < 0.45 ? kPresent : kAbsent;
    }
    return c;
  }();
  return cells;
}

template <bool kReference>
void Bootstrap(benchmark::State& state) {
  BootstrapSettings s;
  s.replicates = static_cast<uint32_t>(state.range(0));
  s.replace_missing = state.range(1) != 0;
  s.frequency_mode = static_cast<int>(state.range(2));
  Random rng;
  rng.Seed(1);
  NullReporter reporter;
  const MatrixView m = ViewOf(Cells(), kN, kL);
  long double mean = 0;
  for (auto _ : state) {
    const auto r = kReference ? testing::ReferenceBootstrapShannon(m, s, rng, reporter)
                              : BootstrapShannon(m, s, rng, reporter);
    mean = r->mean;
    benchmark::DoNotOptimize(mean);
  }
  state.counters["replicates/s"] = benchmark::Counter(
      static_cast<double>(s.replicates) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["mean"] = static_cast<double>(mean);
}

// Arguments: replicates, RMD, frequency mode.
BENCHMARK_TEMPLATE(Bootstrap, false)
    ->Args({300000, 1, 0})
    ->Args({300000, 1, 1})
    ->Args({300000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(Bootstrap, true)
    ->Args({1000, 1, 0})
    ->Args({1000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velk
