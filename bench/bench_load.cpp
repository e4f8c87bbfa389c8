// Loading a 5000 x 5000 data file (25 million cells, about 50 MB) with the block reader, beside
// the plain reference reader of the tests. Goal: at most 2 s, and memory at most 2x the matrix.
//
// Memory is reported two ways per run: the peak of live heap bytes (every operator new counted)
// above what was live before the read, and the peak resident set (VmHWM, reset before each run)
// above the resident set before it. Both are given in MB and as a multiple of the matrix
// (25 MB). The data set keeps the matrix and its original copy, so 2x is the floor of any reader.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "../tests/core/reference_reader.h"
#include "core/reader.h"

// ---- heap accounting
// The replaced operator new takes its memory from malloc, so free is the matching release; GCC
// cannot see that through the inlined standard allocators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void Count(void* p) {
  if (!p) return;
  const size_t live = g_live += malloc_usable_size(p);
  size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}
}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (p) g_live -= malloc_usable_size(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace velk {
namespace {

constexpr size_t kSide = 5000;
constexpr double kMatrixBytes = double(kSide) * kSide;

struct NullReporter : Reporter {
  void Error(const std::string& text) override {
    std::fprintf(stderr, "error: %s\n", text.c_str());
  }
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
};

// Random band data like the speed goals' (40 % presences, 5 % missing), default file layout:
// a header line of names, one line of 5000 delimited cells per locus.
struct Files {
  std::filesystem::path dir;
  std::string columns;  // individuals in columns (the default)
  std::string rows;     // individuals in rows, names first
  Files() {
    dir = std::filesystem::temp_directory_path() / ("velk-bench-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    columns = (dir / "cols.txt").string();
    rows = (dir / "rows.txt").string();
    std::mt19937 rng(1);
    auto cell = [&] {
      const unsigned x = rng() % 100;
      return x < 5 ? '?' : x < 45 ? '1' : '0';
    };
    std::string line;
    {
      std::ofstream out(columns, std::ios::binary);
      for (size_t i = 0; i < kSide; ++i) out << "Ind" << i + 1 << ' ';
      out << "\r\n";
      for (size_t l = 0; l < kSide; ++l) {
        line.clear();
        for (size_t i = 0; i < kSide; ++i) {
          line += cell();
          line += ' ';
        }
        line += "\r\n";
        out << line;
      }
      out << "*\r\n";
    }
    {
      std::ofstream out(rows, std::ios::binary);
      for (size_t i = 0; i < kSide; ++i) {
        line = "Ind" + std::to_string(i + 1) + ' ';
        for (size_t l = 0; l < kSide; ++l) {
          line += cell();
          line += ' ';
        }
        line += "\r\n";
        out << line;
      }
      out << "*\r\n";
    }
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string word;
  while (in >> word) {
    if (word == key) {
      long kb = 0;
      in >> kb;
      return kb;
    }
  }
  return 0;
}

void ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

template <typename Read>
void RunLoad(benchmark::State& state, const std::string& path, const FileFormat& f, Read read) {
  NullReporter reporter;
  double heap_peak = 0, rss_peak = 0;
  for (auto _ : state) {
    DataSet d;
    const size_t live_before = g_live.load();
    g_peak = live_before;
    ResetPeakRss();
    const long rss_before = StatusKb("VmRSS:");
    const ReadResult r = read(path, f, d, reporter);
    heap_peak = std::max(heap_peak, double(g_peak.load() - live_before));
    rss_peak = std::max(rss_peak, double(StatusKb("VmHWM:") - rss_before) * 1024);
    if (r != ReadResult::Success || d.IndivCount != kSide || d.LocusCount != kSide)
      state.SkipWithError("the file did not load");
    benchmark::DoNotOptimize(d.DataMatrix.data());
  }
  state.counters["heap_MB"] = heap_peak / 1e6;
  state.counters["heap_x_matrix"] = heap_peak / kMatrixBytes;
  state.counters["rss_MB"] = rss_peak / 1e6;
  state.counters["rss_x_matrix"] = rss_peak / kMatrixBytes;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

FileFormat RowsFormat() {
  FileFormat f;
  f.IndivInColumns = false;
  return f;
}

void BM_Load_Block(benchmark::State& state) {
  RunLoad(state, TheFiles().columns, FileFormat(),
          [](const std::string& p, const FileFormat& f, DataSet& d, Reporter& r) {
            return ReadDataFile(p, f, d, r);
          });
}

void BM_Load_Block_IndivInRows(benchmark::State& state) {
  RunLoad(state, TheFiles().rows, RowsFormat(),
          [](const std::string& p, const FileFormat& f, DataSet& d, Reporter& r) {
            return ReadDataFile(p, f, d, r);
          });
}

void BM_Load_PlainReference(benchmark::State& state) {
  RunLoad(state, TheFiles().columns, FileFormat(),
          [](const std::string& p, const FileFormat& f, DataSet& d, Reporter& r) {
            return reference::ReadDataFile(p, f, d, r);
          });
}

void BM_Load_PlainReference_IndivInRows(benchmark::State& state) {
  RunLoad(state, TheFiles().rows, RowsFormat(),
          [](const std::string& p, const FileFormat& f, DataSet& d, Reporter& r) {
            return reference::ReadDataFile(p, f, d, r);
          });
}

BENCHMARK(BM_Load_Block)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load_Block_IndivInRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load_PlainReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_PlainReference_IndivInRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velk
