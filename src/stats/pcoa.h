// Principal coordinates (classical metric scaling) of a distance matrix: double centring of
// -d^2/2, the leading eigenpairs, and the analysis-file block of eigenvalues and coordinates.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "stats/simmatrix.h"
#include "util/labels.h"

namespace velk {

struct PcoaResult {
  uint16_t n = 0;
  // The leading eigenvalues of the centred matrix, largest first; negative ones are kept, so a
  // matrix that is not Euclidean shows it.
  std::vector<double> eigenvalues;
  // Sum of all n eigenvalues (the trace of the centred matrix): each axis explains
  // eigenvalue / trace of the total.
  double trace = 0;
  // The smallest eigenvalue of the centred matrix; below zero the distances are not Euclidean.
  // Not exact when the fast solver's bottom end did not settle: then it is an upper bound (the
  // smallest Ritz value), still below zero for distances found not Euclidean.
  double smallest = 0;
  bool smallest_exact = true;
  // Coordinates of individual i (from 0) on axis a (from 0) at i * axes + a, for the axes with a
  // positive eigenvalue only (those with a zero or negative one have no real coordinates).
  uint16_t axes = 0;
  std::vector<double> coordinates;

  double At(size_t i, size_t a) const { return coordinates[i * axes + a]; }
};

enum class PcoaError { None, TooFew, Undefined };

// The distances of a similarity matrix: 1 - s, or the entries as they are when they are
// distances already (Nei-Li).
SimilarityMatrix PcoaDistances(const SimilarityMatrix& s, bool entries_are_distances);

// The centred matrix B = -1/2 J D^2 J (J = I - 11'/n), full and symmetric, row-major n x n.
std::vector<double> CentredMatrix(const SimilarityMatrix& distances);

// The first `wanted` principal axes (at most n - 1). Large matrices use a block Krylov solver for
// the leading eigenpairs only (O(n^2) per product instead of O(n^3)); small ones, and any that the
// Krylov solver cannot settle, a full symmetric eigensolver. Each axis' sign is fixed so that
// its largest coordinate in absolute value is positive, so results do not depend on the solver.
// `error` tells why there is no result: fewer than three individuals, or an undefined distance.
std::optional<PcoaResult> PrincipalCoordinates(const SimilarityMatrix& distances, uint16_t wanted,
                                               PcoaError& error);

// The block written to the analysis output file.
void WritePcoa(std::ostream& out, const PcoaResult& r, const LabelList& labels,
               const std::string& title);

}  // namespace velk
