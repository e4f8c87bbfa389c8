// The extreme eigenpairs of a large symmetric matrix seen only through its products with blocks of
// vectors: a block Krylov space kept orthonormal, Rayleigh-Ritz on it, and thick restarts that
// keep the best Ritz vectors. One product with p vectors reads the matrix once, so a block of 16
// costs about what a single vector does; and a block sees a flat spectrum (many eigenvalues close
// together) far better than one vector at a time.
#pragma once

#include <Eigen/Dense>
#include <cstdint>
#include <functional>
#include <optional>

namespace velk {

// y = A x for a block x (n rows, p columns); y comes in with any shape.
using BlockProduct = std::function<void(const Eigen::MatrixXd& x, Eigen::MatrixXd& y)>;

struct KrylovOptions {
  int block = 16;            // vectors per product
  int max_basis = 160;       // columns before a restart
  int max_products = 300;    // products before giving up
  double tolerance = 1e-10;  // residual norm, relative to the largest eigenvalue in magnitude
  bool centred = false;      // A 1 = 0 (a double-centred matrix): the constant vector is known
  uint64_t seed = 0x5eed;    // start vectors; results do not depend on it beyond rounding
  unsigned threads = 1;      // for the products with the basis; results do not depend on it
};

struct KrylovEigenpairs {
  Eigen::VectorXd values;   // the k largest eigenvalues, largest first
  Eigen::MatrixXd vectors;  // their unit eigenvectors, one column each
  // The smallest eigenvalue, or when not settled the smallest Ritz value: an upper bound of it.
  // The bottom of a spectrum is often a dense bulk where it would take far longer to settle than
  // the leading pairs, so it is not waited for.
  double smallest = 0;
  bool smallest_settled = false;
  int products = 0;  // block products used
};

// The k largest eigenpairs of the n x n symmetric matrix behind `product`, each with a residual
// |A v - t v| below the tolerance, and the smallest eigenvalue as far as it settled. When
// `centred`, the constant vector is an eigenvector with eigenvalue 0: the search runs in its
// complement, and the 0 takes its place among the values (with the constant as its vector) and in
// the smallest. Nothing when the options do not fit n or the products run out first.
std::optional<KrylovEigenpairs> ExtremeEigenpairs(int n, int k, const BlockProduct& product,
                                                  const KrylovOptions& options = {});

}  // namespace velk
