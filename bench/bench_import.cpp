// Reading a marker report of 2000 samples x 20000 markers (about 80 MB, 3 % missing cells) with
// the block-wise importer, beside the plain reference reading of the tests (the whole text in
// memory, a string per field). Goal: at least 200 MB/s of report on one thread. The rate shows
// as bytes_per_second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "../tests/core/reference_report.h"
#include "core/import/import.h"

namespace {

struct ReportFile {
  std::string path;
  size_t bytes = 0;
  ReportFile() {
    path = (std::filesystem::temp_directory_path() /
            ("velk-bench-report-" + std::to_string(::getpid()) + ".csv"))
               .string();
    std::mt19937_64 rng(3);
    const std::string text = velk::testing::MakeReport(rng, 2000, 20000);
    bytes = text.size();
    std::ofstream(path, std::ios::binary) << text;
  }
  ~ReportFile() { std::filesystem::remove(path); }
};

const ReportFile& File() {
  static ReportFile f;
  return f;
}

void BM_ReportImporter(benchmark::State& state) {
  const ReportFile& f = File();
  for (auto _ : state) {
    velk::ImportProblem problem;
    auto d = velk::ImportFile(velk::ImportFormat::Report, f.path, {}, problem);
    if (!d) state.SkipWithError(problem.message.c_str());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_ReportPlainReference(benchmark::State& state) {
  const ReportFile& f = File();
  for (auto _ : state) {
    std::ifstream in(f.path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto r = velk::testing::ReferenceReport(text.str());
    if (!r.ok) state.SkipWithError("the reference reading failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

BENCHMARK(BM_ReportImporter)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReportPlainReference)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
