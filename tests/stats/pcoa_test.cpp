// Principal coordinates: the fast solver against a full eigendecomposition, geometry that must
// come back, refusals, the analysis-file block, the command, and R's cmdscale.
#include "stats/pcoa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "app/batch/scripted_ui.h"
#include "pcoa_reference.h"
#include "test_support.h"
#include "util/format.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

// Distances between random points in `dims` dimensions, plus noise that breaks the Euclidean
// geometry when `noise` > 0.
SimilarityMatrix RandomDistances(uint16_t n, int dims, double noise, uint32_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::vector<double>> pts(n, std::vector<double>(dims));
  for (auto& pt : pts)
    for (double& x : pt) x = u(gen);
  SimilarityMatrix d(n);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= i; ++j) {
      double s = 0;
      for (int k = 0; k < dims; ++k) s += std::pow(pts[i - 1][k] - pts[j - 1][k], 2);
      d.At(i, j) = i == j ? 0.0L : std::sqrt(s) + noise * u(gen);
    }
  return d;
}

// Each axis of the result equals the reference's axis up to its sign.
void ExpectSameAxes(const PcoaResult& r, const testing::ReferencePcoa& ref, double tol) {
  for (size_t a = 0; a < r.eigenvalues.size(); ++a)
    EXPECT_NEAR(r.eigenvalues[a], ref.values[a], tol * std::abs(ref.values[0])) << "axis " << a;
  for (uint16_t a = 0; a < r.axes; ++a) {
    double sign = 0;
    for (size_t i = 0; i < r.n; ++i) sign += r.At(i, a) * ref.coordinates(i, a);
    sign = sign < 0 ? -1 : 1;
    for (size_t i = 0; i < r.n; ++i)
      ASSERT_NEAR(r.At(i, a), sign * ref.coordinates(i, a), tol) << "axis " << a << " row " << i;
  }
}

TEST(Pcoa, AgreesWithAFullEigendecompositionOnBothSolverPaths) {
  struct Case {
    uint16_t n;
    int dims;
    double noise;
    uint16_t wanted;
    uint16_t axes;  // with a positive eigenvalue
  };
  // 60 uses the full solver, the others the Krylov solver; points in a plane have fewer positive
  // eigenvalues than wanted, so zeros (one of them the constant vector's) fill the list.
  const Case cases[] = {
      {60, 12, 0.2, 10, 10}, {260, 12, 0.2, 10, 10}, {400, 12, 0.2, 10, 10}, {220, 2, 0.0, 5, 2}};
  for (const Case& c : cases) {
    const uint32_t seed = static_cast<uint32_t>(testing::TestSeed()) + c.n + c.dims;
    SCOPED_TRACE("n " + std::to_string(c.n) + ", dims " + std::to_string(c.dims) + ", seed " +
                 std::to_string(seed));
    const SimilarityMatrix d = RandomDistances(c.n, c.dims, c.noise, seed);
    PcoaError error;
    const auto r = PrincipalCoordinates(d, c.wanted, error);
    ASSERT_TRUE(r);
    const auto ref = testing::ReferencePrincipalCoordinates(d);
    EXPECT_EQ(r->axes, c.axes);
    ASSERT_EQ(r->eigenvalues.size(), c.wanted);
    ExpectSameAxes(*r, ref, 1e-7);
    EXPECT_NEAR(r->trace, ref.values.sum(), 1e-8 * std::abs(r->trace));
    // The smallest eigenvalue: exact from the full solver, and from the Krylov solver when its
    // bottom settled; otherwise an upper bound that still shows the distances are not Euclidean.
    const double smallest = ref.values[c.n - 1], tol = 1e-7 * std::abs(ref.values[0]);
    if (c.n <= 200) {
      EXPECT_TRUE(r->smallest_exact);
    }
    if (r->smallest_exact) {
      EXPECT_NEAR(r->smallest, smallest, tol);
    } else {
      EXPECT_GE(r->smallest, smallest - tol);
    }
    if (c.noise > 0) {
      EXPECT_LT(r->smallest, 0) << "noisy distances are not Euclidean";
    }
  }
}

TEST(Pcoa, PointsInAPlaneComeBackWithTheirDistances) {
  const SimilarityMatrix d = RandomDistances(30, 2, 0.0, 7);
  PcoaError error;
  const auto r = PrincipalCoordinates(d, 5, error);
  ASSERT_TRUE(r);
  // Two real axes; the rest are zero up to rounding and carry no coordinates.
  EXPECT_EQ(r->axes, 2);
  ASSERT_EQ(r->eigenvalues.size(), 5u);
  EXPECT_NEAR(r->eigenvalues[0] + r->eigenvalues[1], r->trace, 1e-9);
  for (size_t i = 1; i <= 30; ++i)
    for (size_t j = 1; j < i; ++j) {
      const double dx = r->At(i - 1, 0) - r->At(j - 1, 0), dy = r->At(i - 1, 1) - r->At(j - 1, 1);
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), static_cast<double>(d.At(i, j)), 1e-9);
    }
}

TEST(Pcoa, EachAxisHasItsLargestCoordinatePositiveOnBothSolverPaths) {
  for (uint16_t n : {uint16_t{60}, uint16_t{250}}) {
    SCOPED_TRACE("n " + std::to_string(n) + ", seed 11");
    PcoaError error;
    const auto r = PrincipalCoordinates(RandomDistances(n, 4, 0.0, 11), 3, error);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->axes, 3);
    for (uint16_t a = 0; a < r->axes; ++a) {
      size_t big = 0;
      for (size_t i = 0; i < r->n; ++i)
        if (std::abs(r->At(i, a)) > std::abs(r->At(big, a))) big = i;
      EXPECT_GT(r->At(big, a), 0) << "axis " << a;
    }
  }
}

TEST(Pcoa, RefusesTooFewIndividualsAndUndefinedDistances) {
  PcoaError error;
  EXPECT_FALSE(PrincipalCoordinates(SimilarityMatrix(2), 10, error));
  EXPECT_EQ(error, PcoaError::TooFew);
  SimilarityMatrix d = RandomDistances(5, 2, 0, 3);
  d.At(4, 2) = std::nanl("");
  EXPECT_FALSE(PrincipalCoordinates(d, 10, error));
  EXPECT_EQ(error, PcoaError::Undefined);
  d.At(4, 2) = INFINITY;
  EXPECT_FALSE(PrincipalCoordinates(d, 10, error));
  EXPECT_EQ(error, PcoaError::Undefined);
}

TEST(Pcoa, BlockListsEigenvaluesThenOneLinePerIndividual) {
  // Three points on a line at 0, 1 and 3: one axis with eigenvalue 14/3, the rest zero.
  SimilarityMatrix d(3);
  d.At(1, 1) = d.At(2, 2) = d.At(3, 3) = 0;
  d.At(2, 1) = 1;
  d.At(3, 1) = 3;
  d.At(3, 2) = 2;
  PcoaError error;
  const auto r = PrincipalCoordinates(d, 10, error);
  ASSERT_TRUE(r);
  std::ostringstream out;
  WritePcoa(out, *r, {"A", "B", "TwentyCharacterLabel"}, "Principal coordinates (PCoA) of X");
  const std::string expected =
      "Principal coordinates (PCoA) of X\r\n"
      "\r\n"
      "Axis   Eigenvalue   Explained\r\n"
      "   1   4.666666667  100.00 %\r\n"
      "   2   0.000000000   0.00 %\r\n"
      "Sum of all eigenvalues= 4.666666667\r\n"
      "Smallest eigenvalue= 0.000000000\r\n"
      "Axes without a positive eigenvalue have no coordinates.\r\n"
      "\r\n"
      "OTU                         Axis 1\r\n"
      "A                     -1.333333333\r\n"
      "B                     -0.333333333\r\n"
      "TwentyCharacterLabel   1.666666667\r\n"
      "\r\n";
  const std::string text = out.str();
  EXPECT_EQ(text, expected);
  // A smallest eigenvalue known only as a bound says so.
  PcoaResult bounded = *r;
  bounded.smallest = -0.5;
  bounded.smallest_exact = false;
  std::ostringstream bound_out;
  WritePcoa(bound_out, bounded, {"A", "B", "C"}, "T");
  EXPECT_NE(bound_out.str().find("\r\nSmallest eigenvalue<= -0.500000000\r\n"), std::string::npos)
      << bound_out.str();
  // A triangle of sides 3, 4 and 5 lies in a plane: both axes have coordinates, and no line
  // says otherwise.
  SimilarityMatrix plane(3);
  plane.At(1, 1) = plane.At(2, 2) = plane.At(3, 3) = 0;
  plane.At(2, 1) = 3;
  plane.At(3, 1) = 4;
  plane.At(3, 2) = 5;
  const auto both = PrincipalCoordinates(plane, 10, error);
  ASSERT_TRUE(both);
  ASSERT_EQ(both->axes, both->eigenvalues.size());
  std::ostringstream plane_out;
  WritePcoa(plane_out, *both, {"A", "B", "C"}, "T");
  EXPECT_EQ(plane_out.str().find("positive eigenvalue"), std::string::npos) << plane_out.str();
  EXPECT_NE(plane_out.str().find("Axis 2"), std::string::npos) << plane_out.str();
}

TEST(PcoaCommand, WritesTheBlockAndOpensThePlot) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"110010", "100110", "001101", "111000", "010011"});
  RunMenu(p, ui, {"&Analysis", "&Principal Coordinates (PCoA)"});
  EXPECT_EQ(ui.LastMessage("Error"), "Need to perform Jaccard calculation first.");

  RunMenu(p, ui, {"&Analysis", "Stan&dard Similarity"});
  ui.QueueAnswer(Answer::No);  // rewrite the analysis file
  RunMenu(p, ui, {"&Analysis", "&Principal Coordinates (PCoA)"});
  const std::string text = ReadFile("analysis.txt");
  EXPECT_EQ(text.rfind("Principal coordinates (PCoA) of StdJaccard, distances d=1-s\r\n", 0), 0u)
      << text;
  for (const std::string& label : p.data.IndivLabels)
    EXPECT_NE(text.find("\r\n" + label + std::string(20 - label.size(), ' ') + " "),
              std::string::npos)
        << label;
  ASSERT_EQ(ui.views().size(), 1u);
  EXPECT_EQ(ui.views()[0].kind, ViewKind::Pcoa);
  ASSERT_TRUE(ui.views()[0].pcoa);
  EXPECT_EQ(ui.views()[0].pcoa->n, 5);
  EXPECT_EQ(ui.views()[0].labels, p.data.IndivLabels);
}

// R's classical scaling on the same distances, run once as one R process.
TEST(Pcoa, AgreesWithRCmdscale) {
  if (std::system("Rscript --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Rscript not installed (scripts/install-deps installs r-base-core)";
  ScratchDir dir;
  const uint16_t n = 40;
  const SimilarityMatrix d = RandomDistances(n, 6, 0.1, 2024);
  std::string matrix;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= n; ++j)
      matrix += RealToTextWD(i == j ? 0.0L : d.At(i, j), 1, 17) + (j < n ? " " : "\n");
  }
  testing::WriteFile("d.txt", matrix);
  ASSERT_EQ(
      std::system("Rscript -e 'd <- as.matrix(read.table(\"d.txt\")); "
                  "r <- cmdscale(d, k = 5, eig = TRUE); "
                  "write.table(r$points, \"points.txt\", row.names = FALSE, col.names = FALSE); "
                  "write.table(r$eig[1:5], \"eig.txt\", row.names = FALSE, col.names = FALSE)'"
                  " >/dev/null 2>&1"),
      0);
  PcoaError error;
  const auto r = PrincipalCoordinates(d, 5, error);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->axes, 5);
  std::istringstream eig(ReadFile("eig.txt")), points(ReadFile("points.txt"));
  for (int a = 0; a < 5; ++a) {
    double v;
    ASSERT_TRUE(eig >> v);
    EXPECT_NEAR(r->eigenvalues[a], v, 1e-9) << "axis " << a;
  }
  std::vector<double> rc(n * 5);
  for (double& x : rc) ASSERT_TRUE(points >> x);
  for (int a = 0; a < 5; ++a) {
    const double sign = r->At(0, a) * rc[a] < 0 ? -1 : 1;
    for (size_t i = 0; i < n; ++i) EXPECT_NEAR(r->At(i, a), sign * rc[i * 5 + a], 1e-9);
  }
}

}  // namespace
}  // namespace velk
