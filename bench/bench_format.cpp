// Fixed-point text of matrix entries: the integer form beside the printf form it replaced, per
// value and for a whole matrix block.
//   Value/<form>          one entry of a Jaccard-like matrix, 10 decimals in 11 characters
//   MatrixRows/<threads>  the rows of a 5000 triangle of Jaccard-like values (12.5 million
//                         entries) into a discarding stream: the large-buffer writer on 1 and 2
//                         threads
//   MatrixRows/file/<threads>  the same rows into a file in the temporary folder, the system's
//                         side of the write counted
//   MatrixRows/Plain      the same rows one string per value through the printf form, as the
//                         matrix block was written before
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "stats/matrix_text.h"
#include "stats/simmatrix.h"
#include "util/fixed_point.h"
#include "util/format.h"

namespace velk {
namespace {

// Quotients of small counts, as the standard Jaccard matrix holds them, and a few exact ties.
std::vector<long double> Values(size_t count) {
  std::mt19937_64 rng(20261213);
  std::vector<long double> v(count);
  for (long double& x : v) {
    const uint64_t b = 1 + rng() % 1000;
    x = static_cast<long double>(rng() % (b + 1)) / b;
  }
  return v;
}

void ValueInteger(benchmark::State& state) {
  const std::vector<long double> v = Values(1 << 16);
  char buf[kFixedRoom];
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed(buf, v[k++ & 0xffff], 11, 10));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ValueInteger)->Name("Value/integer");

void ValuePrintf(benchmark::State& state) {
  const std::vector<long double> v = Values(1 << 16);
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(RealToTextWDPrintf(v[k++ & 0xffff], 11, 10));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ValuePrintf)->Name("Value/printf");

class NullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int overflow(int c) override { return c; }
};

// Standard Jaccard values as 1000 loci with 40 % presences give them: shared bands over the
// loci where either has one, some ten thousand distinct quotients among 12.5 million entries.
const SimilarityMatrix& Triangle() {
  static const SimilarityMatrix m = [] {
    SimilarityMatrix t(5000);
    std::mt19937_64 rng(5000);
    std::binomial_distribution<int> shared(1000, 0.16 * 0.9), either(1000, 0.64 * 0.9);
    for (long double& x : t.v) {
      const int c11 = shared(rng);
      x = static_cast<long double>(c11) / (c11 + either(rng) - 2 * c11 + c11);
    }
    return t;
  }();
  return m;
}

void MatrixRows(benchmark::State& state) {
  const SimilarityMatrix& m = Triangle();
  NullBuffer null;
  std::ostream out(&null);
  for (auto _ : state) WriteMatrixRows(out, m, static_cast<unsigned>(state.range(0)));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.v.size()));
}
BENCHMARK(MatrixRows)
    ->Name("MatrixRows/5000")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same into a file, as the analysis file gets it: the system's side of a 150 MB write
// (finding fresh pages for it) is counted.
void MatrixRowsFile(benchmark::State& state) {
  const SimilarityMatrix& m = Triangle();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("velk_bench_rows_" + std::to_string(getpid())))
          .string();
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    WriteMatrixRows(out, m, static_cast<unsigned>(state.range(0)));
    out.close();
    if (!out) state.SkipWithError("could not write the file");
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.v.size()));
}
BENCHMARK(MatrixRowsFile)
    ->Name("MatrixRows/5000/file")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void MatrixRowsPlain(benchmark::State& state) {
  const SimilarityMatrix& m = Triangle();
  NullBuffer null;
  std::ostream out(&null);
  std::string row;
  for (auto _ : state) {
    for (size_t i = 1; i <= m.n; ++i) {
      row.clear();
      const long double* entry = m.v.data() + TriangleIndex(i, 1);
      for (size_t j = 0; j < i; ++j) {
        row += RealToTextWDPrintf(entry[j], 11, 10);
        row += ' ';
      }
      row += "\r\n";
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.v.size()));
}
BENCHMARK(MatrixRowsPlain)
    ->Name("MatrixRows/5000/Plain")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velk
