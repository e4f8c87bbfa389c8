// The plain way to principal coordinates, for comparison with the program's: the centred matrix
// by explicit products with the centring matrix, then every eigenpair from a full solver.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "stats/simmatrix.h"

namespace velk::testing {

struct ReferencePcoa {
  Eigen::VectorXd values;       // all of them, largest first
  Eigen::MatrixXd coordinates;  // n x n, column a scaled by sqrt(max(value a, 0))
};

inline ReferencePcoa ReferencePrincipalCoordinates(const SimilarityMatrix& d) {
  const int n = d.n;
  Eigen::MatrixXd a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = i == j ? 0.0 : static_cast<double>(d.At(i + 1, j + 1));
      a(i, j) = -0.5 * x * x;
    }
  const Eigen::MatrixXd centring =
      Eigen::MatrixXd::Identity(n, n) - Eigen::MatrixXd::Constant(n, n, 1.0 / n);
  const Eigen::MatrixXd b = centring * a * centring;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(b);
  ReferencePcoa r;
  r.values = solver.eigenvalues().reverse();
  r.coordinates = solver.eigenvectors().rowwise().reverse();
  for (int k = 0; k < n; ++k) r.coordinates.col(k) *= std::sqrt(std::max(r.values[k], 0.0));
  return r;
}

}  // namespace velk::testing
