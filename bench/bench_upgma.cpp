// Multifurcating UPGMA with exact ties: the fast clustering beside the plain step-by-step
// procedure (tests/trees/upgma_reference.h), on three kinds of distance matrices:
//   kind 0  uniform random distances in [0, 1) (ties rare)
//   kind 1  distances on a grid of tenths (ties and chains of ties everywhere)
//   kind 2  1 - standard Jaccard of random band data, 500 loci, 40 % presences, 5 % missing
//   kind 3  the standard Jaccard similarities of kind 2 themselves
//   kind 4  simple matching similarities of random band data, 24 loci, 5 % missing (few
//           distinct values: ties and near-ties everywhere)
// Times cover the whole call, the copy of the input into the working triangle included (the
// fast clustering reuses its workspace from one iteration to the next). `threads` is how many
// threads the call may use: the copy, and from 2048 active clusters on the pass after each join
// (at 5000 and 12000); compare threads:1 with fastcluster, which runs on one.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "../tests/trees/upgma_reference.h"
#include "stats/simmatrix.h"
#include "trees/upgma.h"
#include "util/threads.h"

namespace velk {
namespace {

class QuietReporter : public Reporter {
 public:
  void Error(const std::string&) override {}
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
};

SimilarityMatrix Make(int kind, uint16_t n) {
  SimilarityMatrix d(n);
  std::mt19937_64 rng(20240601u + static_cast<unsigned>(kind) * 7919u + n);
  if (kind == 0 || kind == 1) {
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> g(0, 10);
    for (uint16_t i = 1; i <= n; ++i)
      for (uint16_t j = 1; j < i; ++j)
        d.At(i, j) = kind == 0 ? static_cast<long double>(u(rng)) : g(rng) / 10.0L;
    return d;
  }
  const int loci = kind == 4 ? 24 : 500, words = (loci + 63) / 64;
  std::vector<uint64_t> present(static_cast<size_t>(n) * words, 0), seen(present.size(), 0);
  std::uniform_real_distribution<double> u(0, 1);
  for (uint16_t i = 0; i < n; ++i) {
    for (int l = 0; l < loci; ++l) {
      const double x = u(rng);
      const uint64_t bit = uint64_t{1} << (l % 64);
      uint64_t* p = &present[static_cast<size_t>(i) * words + l / 64];
      uint64_t* s = &seen[static_cast<size_t>(i) * words + l / 64];
      if (x < 0.05) continue;  // missing
      *s |= bit;
      if (x < 0.45) *p |= bit;
    }
  }
  for (uint16_t i = 1; i <= n; ++i) {
    for (uint16_t j = 1; j < i; ++j) {
      int c11 = 0, c10 = 0, c01 = 0, c00 = 0;
      for (int w = 0; w < words; ++w) {
        const size_t a = static_cast<size_t>(i - 1) * words + w,
                     b = static_cast<size_t>(j - 1) * words + w;
        const uint64_t both = seen[a] & seen[b];
        c11 += std::popcount(present[a] & present[b] & both);
        c10 += std::popcount(present[a] & ~present[b] & both);
        c01 += std::popcount(~present[a] & present[b] & both);
        c00 += std::popcount(~present[a] & ~present[b] & both);
      }
      long double s = c11 == 0 ? 0.0L : static_cast<long double>(c11) / (c11 + c10 + c01);
      if (kind == 4) {
        const int all = c11 + c10 + c01 + c00;
        s = all == 0 ? 0.0L : static_cast<long double>(c11 + c00) / all;
      }
      d.At(i, j) = kind == 3 ? s : 1 - s;
    }
  }
  return d;
}

// One matrix at a time: a 5000 triangle of long double is 200 MB.
const SimilarityMatrix& Distances(int kind, uint16_t n) {
  static int cached_kind = -1;
  static std::unique_ptr<SimilarityMatrix> cached;
  if (!cached || cached_kind != kind || cached->n != n) {
    cached.reset();
    cached = std::make_unique<SimilarityMatrix>(Make(kind, n));
    cached_kind = kind;
  }
  return *cached;
}

const char* KindName(int kind) {
  return kind == 0   ? "uniform"
         : kind == 1 ? "grid of tenths"
         : kind == 2 ? "Jaccard 500 loci"
         : kind == 3 ? "Jaccard 500 loci, similarities"
                     : "simple matching 24 loci, similarities";
}

// The fast clustering of m (as distances, or as similarities whose 1 - s it clusters), its copy
// into the working triangle on `threads` threads.
void RunFast(benchmark::State& state, const SimilarityMatrix& m, bool similarities,
             unsigned threads, int kind, EntryKind entries = EntryKind::Measured) {
  QuietReporter reporter;
  NodeTable nodes;
  UPGMAWorkspace workspace;
  const unsigned before = DefaultThreads();
  SetDefaultThreads(threads);
  for (auto _ : state) {
    const bool ok = similarities
                        ? UPGMAOfSimilarities(m, nodes, m.n, {}, reporter, &workspace, entries)
                        : UPGMA(m, nodes, m.n, {}, reporter, &workspace, entries);
    benchmark::DoNotOptimize(ok);
  }
  SetDefaultThreads(before);
  state.SetLabel(KindName(kind));
}

void BM_UPGMA_Fast(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto n = static_cast<uint16_t>(state.range(1));
  RunFast(state, Distances(kind, n), false, static_cast<unsigned>(state.range(2)), kind);
}

// The same distances given as similarities (s = 1 - d), as the program clusters a similarity
// matrix: the working triangle then holds 1 - s, made while it is filled.
void BM_UPGMA_FastOfSimilarities(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  SimilarityMatrix s = Distances(kind, static_cast<uint16_t>(state.range(1)));
  for (long double& v : s.v) v = 1 - v;
  RunFast(state, s, true, 1, kind);
}

// Ties decided on exact values (exact 1) beside ties on long doubles (exact 0), on the same
// matrices: the grid of tenths as distances (quotients k / 10), and the Jaccard and simple
// matching similarities as the tree command clusters them.
void BM_UPGMA_FastExact(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto n = static_cast<uint16_t>(state.range(1));
  RunFast(state, Distances(kind, n), kind >= 3, static_cast<unsigned>(state.range(3)), kind,
          state.range(2) != 0 ? EntryKind::CountQuotients : EntryKind::Measured);
}

// The fast clustering with its pair passes on the extended-precision unit alone, as on a
// processor without AVX2.
void BM_UPGMA_FastWithoutVectorPass(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto n = static_cast<uint16_t>(state.range(1));
  const bool before = SetUPGMAVectorPass(false);
  RunFast(state, Distances(kind, n), false, 1, kind);
  SetUPGMAVectorPass(before);
}

void BM_UPGMA_Plain(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto n = static_cast<uint16_t>(state.range(1));
  const SimilarityMatrix& d = Distances(kind, n);
  QuietReporter reporter;
  NodeTable nodes;
  for (auto _ : state) {
    const bool ok = reference::PlainUPGMA(d, nodes, n, {}, reporter);
    benchmark::DoNotOptimize(ok);
  }
  state.SetLabel(KindName(kind));
  // The fast clustering must give this very table: same_as_fast 1 says it did.
  NodeTable fast;
  UPGMA(d, fast, n, {}, reporter);
  bool same = fast.Count() == nodes.Count();
  for (unsigned k = 1; same && k <= fast.Count(); ++k) {
    const TreeNode &a = fast[k], &b = nodes[k];
    same = a.label == b.label && a.length == b.length && a.parent == b.parent &&
           a.children == b.children;
  }
  state.counters["same_as_fast"] = same ? 1 : 0;
}

BENCHMARK(BM_UPGMA_Fast)
    ->ArgNames({"kind", "n", "threads"})
    ->ArgsProduct({{0, 1, 2}, {500, 1000, 2000, 5000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// A large matrix, where every walk down a column leaves the caches: one run, from a fresh
// workspace, so the first touch of the 1.2 GB working triangle is counted as a user's job pays it.
BENCHMARK(BM_UPGMA_Fast)
    ->ArgNames({"kind", "n", "threads"})
    ->Args({0, 12000, 1})
    ->Args({0, 12000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_UPGMA_FastOfSimilarities)
    ->ArgNames({"kind", "n"})
    ->ArgsProduct({{2}, {2000, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_UPGMA_FastExact)
    ->ArgNames({"kind", "n", "exact", "threads"})
    ->ArgsProduct({{1, 3, 4}, {1000, 2000}, {0, 1}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// Packed triangles, and pair passes split between two threads.
BENCHMARK(BM_UPGMA_FastExact)
    ->ArgNames({"kind", "n", "exact", "threads"})
    ->ArgsProduct({{3, 4}, {5000}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_UPGMA_FastWithoutVectorPass)
    ->ArgNames({"kind", "n"})
    ->ArgsProduct({{0, 2}, {2000, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_UPGMA_Plain)
    ->ArgNames({"kind", "n"})
    ->ArgsProduct({{0, 1, 2}, {500, 1000}})
    ->Unit(benchmark::kMillisecond);
// The plain procedure at 2000 takes tens of seconds: one run each.
BENCHMARK(BM_UPGMA_Plain)
    ->ArgNames({"kind", "n"})
    ->ArgsProduct({{0, 1, 2}, {2000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace velk
