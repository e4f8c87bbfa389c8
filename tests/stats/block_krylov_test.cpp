// The eigensolver behind principal coordinates: its product kernel against a plain dense product,
// and its eigenpairs against a full eigendecomposition of matrices with a known spectrum.
#include "stats/block_krylov.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <random>
#include <vector>

#include "stats/panel_product.h"
#include "test_support.h"

namespace velk {
namespace {

Eigen::MatrixXd RandomSymmetric(int n, uint32_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Eigen::MatrixXd a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) a(i, j) = a(j, i) = u(gen);
  return a;
}

TEST(LowerPanelProduct, AddsUpToThePlainProductOverAnyBands) {
  struct Case {
    int n;
    std::vector<size_t> bands;  // band starts, then n
  };
  // Sizes around the four-row step, bands that split it unevenly, one band of all rows.
  const Case cases[] = {{1, {0, 1}}, {3, {0, 3}}, {9, {0, 2, 9}}, {37, {0, 5, 6, 30, 37}}};
  for (const Case& c : cases) {
    const uint32_t seed = static_cast<uint32_t>(testing::TestSeed()) + c.n;
    SCOPED_TRACE("n " + std::to_string(c.n) + ", seed " + std::to_string(seed));
    const Eigen::MatrixXd a = RandomSymmetric(c.n, seed);
    // The lower triangle packed row by row.
    std::vector<double> packed;
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j <= i; ++j) packed.push_back(a(i, j));
    using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    RowMatrix x = RowMatrix::Random(c.n, kPanelWidth);
    RowMatrix y = RowMatrix::Zero(c.n, kPanelWidth);
    for (size_t band = 0; band + 1 < c.bands.size(); ++band) {
      RowMatrix part = RowMatrix::Zero(c.n, kPanelWidth);
      LowerPanelProduct(packed.data(), x.data(), part.data(), c.bands[band], c.bands[band + 1]);
      y += part;
    }
    const RowMatrix expected = a * x;
    for (int i = 0; i < c.n; ++i)
      for (size_t col = 0; col < kPanelWidth; ++col)
        ASSERT_NEAR(y(i, col), expected(i, col), 1e-12 * c.n) << "row " << i << " col " << col;
  }
}

// A symmetric matrix with the given eigenvalues and random eigenvectors.
Eigen::MatrixXd WithSpectrum(const Eigen::VectorXd& values, uint32_t seed) {
  std::srand(seed);
  const int n = static_cast<int>(values.size());
  const Eigen::HouseholderQR<Eigen::MatrixXd> qr(Eigen::MatrixXd::Random(n, n));
  const Eigen::MatrixXd q = qr.householderQ();
  return q * values.asDiagonal() * q.transpose();
}

TEST(ExtremeEigenpairs, FindsTheLeadingPairsAndTheSmallestValue) {
  struct Case {
    const char* what;
    int k;
    int block;
    double gap;       // between consecutive leading eigenvalues down to the last wanted one
    double last_gap;  // between the eigenvalues after it
  };
  const Case cases[] = {
      {"well separated leading values", 5, 16, 1.0, 1.0},
      {"a flat top, several restarts", 10, 8, 0.002, 0.002},
      {"a block narrower than the wanted pairs", 12, 4, 0.05, 0.05},
      {"one axis", 1, 16, 1.0, 1.0},
      // The last wanted value heads a tight cluster wider than the block: its pair settles long
      // after the others.
      {"a last pair that settles late", 3, 4, 1.0, 1e-3},
  };
  const int n = 160;
  for (const Case& c : cases) {
    const uint32_t seed = static_cast<uint32_t>(testing::TestSeed());
    SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
    // Values from -3 up to 2, then the leading ones above, spaced by the gap.
    Eigen::VectorXd values = Eigen::VectorXd::LinSpaced(n, -3.0, 2.0);
    // Steps of the gap down to the last wanted value, then of last_gap.
    double value = 3.0 + 20 * c.gap;
    for (int a = 0; a < 20; ++a) {
      if (a > 0) value -= a < c.k ? c.gap : c.last_gap;
      values[n - 1 - a] = value;
    }
    const Eigen::MatrixXd a = WithSpectrum(values, seed);
    KrylovOptions options;
    options.block = c.block;
    options.max_basis = 64;
    options.max_products = 1000;
    const auto r = ExtremeEigenpairs(
        n, c.k, [&](const Eigen::MatrixXd& x, Eigen::MatrixXd& y) { y = a * x; }, options);
    ASSERT_TRUE(r);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> full(a);
    for (int i = 0; i < c.k; ++i) {
      EXPECT_NEAR(r->values[i], full.eigenvalues()[n - 1 - i], 1e-9) << "pair " << i;
      const double cosine = std::abs(r->vectors.col(i).dot(full.eigenvectors().col(n - 1 - i)));
      EXPECT_NEAR(cosine, 1.0, 1e-8) << "pair " << i;
      // Every pair returned has settled, the last one too.
      const Eigen::VectorXd v = r->vectors.col(i);
      const double scale = full.eigenvalues().cwiseAbs().maxCoeff();
      EXPECT_LE((a * v - r->values[i] * v).norm(), 2 * options.tolerance * scale) << "pair " << i;
    }
    // The bottom is a bound from above whether it settled or not, and exact when it did.
    EXPECT_GE(r->smallest, -3.0 - 1e-9);
    if (r->smallest_settled) {
      EXPECT_NEAR(r->smallest, -3.0, 1e-8);
    }
  }
}

TEST(ExtremeEigenpairs, CentredMatrixGetsTheConstantsZeroInItsPlace) {
  // Rank two and double-centred: the leading values are two positive ones, then zeros, one of them
  // the constant vector's; the smallest is zero too.
  const int n = 240;
  std::mt19937_64 gen(9);
  std::normal_distribution<double> normal;
  Eigen::MatrixXd x(n, 2);
  for (Eigen::Index i = 0; i < x.size(); ++i) x.data()[i] = normal(gen);
  x.rowwise() -= x.colwise().mean();
  const Eigen::MatrixXd a = x * x.transpose();
  KrylovOptions options;
  options.centred = true;
  const auto r = ExtremeEigenpairs(
      n, 4, [&](const Eigen::MatrixXd& v, Eigen::MatrixXd& y) { y = a * v; }, options);
  ASSERT_TRUE(r) << "seed 9";
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> full(a);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(r->values[i], full.eigenvalues()[n - 1 - i], 1e-9 * full.eigenvalues()[n - 1]);
  EXPECT_TRUE(r->smallest_settled);
  EXPECT_NEAR(r->smallest, 0.0, 1e-9 * full.eigenvalues()[n - 1]);
}

TEST(ExtremeEigenpairs, GivesUpWhenTheProductsRunOutOrTheOptionsDoNotFit) {
  const Eigen::MatrixXd a = RandomSymmetric(120, 3);
  const BlockProduct product = [&](const Eigen::MatrixXd& x, Eigen::MatrixXd& y) { y = a * x; };
  KrylovOptions few;
  few.max_products = 2;
  EXPECT_FALSE(ExtremeEigenpairs(120, 10, product, few));
  KrylovOptions narrow;
  narrow.max_basis = 40;  // no room to keep 10 pairs and add a block of 16
  EXPECT_FALSE(ExtremeEigenpairs(120, 10, product, narrow));
}

}  // namespace
}  // namespace velk
