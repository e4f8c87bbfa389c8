// Principal coordinates: the first 10 axes of n individuals by the program's block Krylov path,
// beside Spectra's single-vector Lanczos solver on the same centred matrix (the path it replaced)
// and the plain way (every eigenpair of the centred matrix from a full symmetric solver).
#include <Spectra/MatOp/DenseSymMatProd.h>
#include <Spectra/SymEigsSolver.h>
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>

#include "stats/pcoa.h"

namespace {

velk::SimilarityMatrix RandomJaccardLike(uint16_t n) {
  // Distances of random band profiles: the shape real data gives (a few strong axes, a long
  // tail, some negative eigenvalues from the non-Euclidean 1 - s).
  std::mt19937_64 gen(42);
  const int loci = 300;
  std::vector<std::vector<uint8_t>> bands(n, std::vector<uint8_t>(loci));
  for (auto& row : bands)
    for (auto& b : row) b = gen() % 10 < 4;
  velk::SimilarityMatrix d(n);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= i; ++j) {
      int both = 0, any = 0;
      for (int l = 0; l < loci; ++l) {
        both += bands[i - 1][l] & bands[j - 1][l];
        any += bands[i - 1][l] | bands[j - 1][l];
      }
      d.At(i, j) = any ? 1.0L - static_cast<long double>(both) / any : 0.0L;
    }
  return d;
}

void BM_PcoaBlockKrylov(benchmark::State& state) {
  const auto d = RandomJaccardLike(static_cast<uint16_t>(state.range(0)));
  velk::PcoaError error;
  for (auto _ : state) benchmark::DoNotOptimize(velk::PrincipalCoordinates(d, 10, error));
}
BENCHMARK(BM_PcoaBlockKrylov)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PcoaSpectraLanczos(benchmark::State& state) {
  const auto d = RandomJaccardLike(static_cast<uint16_t>(state.range(0)));
  using Product = Spectra::DenseSymMatProd<double, Eigen::Lower, Eigen::RowMajor>;
  using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  for (auto _ : state) {
    const std::vector<double> b = velk::CentredMatrix(d);
    const Eigen::Map<const RowMatrix> m(b.data(), d.n, d.n);
    Product op(m);
    Spectra::SymEigsSolver<Product> solver(op, 16, 64);
    solver.init();
    solver.compute(Spectra::SortRule::LargestAlge, 1000, 1e-10);
    benchmark::DoNotOptimize(solver.eigenvalues().data());
  }
}
BENCHMARK(BM_PcoaSpectraLanczos)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PcoaFullReference(benchmark::State& state) {
  const auto d = RandomJaccardLike(static_cast<uint16_t>(state.range(0)));
  for (auto _ : state) {
    const std::vector<double> b = velk::CentredMatrix(d);
    const Eigen::Map<const Eigen::MatrixXd> m(b.data(), d.n, d.n);
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m);
    benchmark::DoNotOptimize(solver.eigenvalues().data());
  }
}
BENCHMARK(BM_PcoaFullReference)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
