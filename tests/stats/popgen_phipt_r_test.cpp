// Pairwise PhiPT checked against R's ade4 (amova and randtest on each pair alone) and the Mantel
// test against vegan's mantel, in one R process: PhiPT to 1e-9, the Mantel r to 1e-12, the
// great-circle distances against R's own haversine, the p-values within sampling error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "amova_reference.h"
#include "stats/popgen/coordinates.h"
#include "stats/popgen/mantel.h"
#include "stats/popgen/phipt.h"
#include "test_support.h"

namespace velk {
namespace {

using amova_reference::Band;

// For each pair a > b of the 1-based population numbers, the script runs ade4's amova on that pair
// alone and prints "phi a b" and "p a b". For each Mantel set it rebuilds the geographic matrix:
// haversine with radius 6371 km for set 1, log1p of the Euclidean distance for set 2. It prints
// the largest difference from velk's matrix as "geodiff k", then vegan's r and p, each with 17
// significant digits.
const char* const kScript = R"(
suppressPackageStartupMessages({library(ade4); library(vegan)})
args <- commandArgs(trailingOnly = TRUE)
perms <- as.integer(args[1])
out <- function(key, v) cat(key, sprintf("%.17g", v), "\n")
# Pairwise PhiPT: the one-level AMOVA of each pair alone.
X <- as.matrix(read.table("X.txt"))
pop <- scan("pop.txt", quiet = TRUE)
set.seed(1)
for (a in 2:max(pop)) for (b in 1:(a - 1)) {
  keep <- pop == a | pop == b
  samples <- data.frame(b = as.integer(pop[keep] == b), a = as.integer(pop[keep] == a))
  am <- amova(samples, dist(X[keep, ]), NULL)
  out(paste("phi", a, b), am$statphi$Phi[1])
  out(paste("p", a, b), randtest(am, nrepet = perms)$pvalue)
}
# Mantel: genetic distances against great-circle distances computed here from the coordinates.
haversine <- function(lat, lon) {
  r <- pi / 180
  n <- length(lat)
  d <- matrix(0, n, n)
  for (i in 1:n) {
    h <- sin((lat - lat[i]) * r / 2)^2 + cos(lat[i] * r) * cos(lat * r) * sin((lon - lon[i]) * r / 2)^2
    d[i, ] <- 2 * 6371 * asin(sqrt(pmin(1, h)))
  }
  d
}
for (k in 1:2) {
  G <- as.matrix(read.table(paste0("G", k, ".txt")))
  xy <- read.csv(paste0("coords", k, ".csv"))
  geo <- if (k == 1) haversine(xy[[2]], xy[[3]]) else log1p(as.matrix(dist(xy[, 2:3])))
  V <- as.matrix(read.table(paste0("geo", k, ".txt")))
  out(paste("geodiff", k), max(abs(V - geo)))
  m <- mantel(as.dist(G), as.dist(geo), permutations = perms)
  out(paste("r", k), m$statistic)
  out(paste("mp", k), m$signif)
}
)";

std::map<std::string, long double> RunR(uint32_t perms) {
  testing::WriteFile("phipt.R", kScript);
  const std::string command =
      "Rscript phipt.R " + std::to_string(perms) + " > r_out.txt 2> r_err.txt";
  const int rc = std::system(command.c_str());
  // A failing Rscript is reported, but parsing still runs; any key R did not print is caught later
  // by the ASSERT on r.count.
  EXPECT_EQ(rc, 0) << "Rscript with ade4 and vegan failed (scripts/install-deps installs "
                      "r-cran-ade4 and r-cran-vegan): "
                   << testing::ReadFile("r_err.txt");
  std::map<std::string, long double> r;
  std::istringstream in(testing::ReadFile("r_out.txt"));
  std::string line;
  while (std::getline(in, line)) {
    // cat separates its arguments with spaces and ends each line with " \n", so the value is the
    // last word. For "phi 2 1 0.61 " the key is "phi 2 1" and the value 0.61; strtold stops at the
    // trailing space.
    const size_t last = line.find_last_not_of(' ');
    const size_t cut = line.rfind(' ', last);
    r[line.substr(0, cut)] = std::strtold(line.substr(cut + 1).c_str(), nullptr);
  }
  return r;
}

// Writes every cell of the square matrix, the diagonal and both triangles, one row per line, so
// read.table and as.dist in R see the full matrix; %.21Lg keeps the long double digits.
void WriteMatrix(const std::string& name, const PairTriangle& m) {
  std::ofstream f(name);
  char buf[64];
  for (uint32_t i = 0; i < m.n; ++i) {
    for (uint32_t j = 0; j < m.n; ++j) {
      std::snprintf(buf, sizeof buf, "%.21Lg", m.At(i, j));
      f << (j ? " " : "") << buf;
    }
    f << "\n";
  }
}

// Two p-value estimates from `perms` permutations each agree within sampling error.
void ExpectSameP(long double velk, long double r, uint32_t perms, const std::string& what) {
  // The difference of two independent estimates, each from perms permutations, has standard
  // deviation sqrt(2 mid (1 - mid) / perms); the allowance is 4.5 of those plus 0.003. With perms
  // 999, mid 0.5 gives 0.1007 + 0.003 = 0.104, and mid 0.001 gives 0.0064 + 0.003 = 0.0094.
  const double mid = static_cast<double>(velk + r) / 2;
  const double sd = std::sqrt(2 * mid * (1 - mid) / perms);
  EXPECT_NEAR(static_cast<double>(velk), static_cast<double>(r), 4.5 * sd + 0.003) << what;
}

TEST(PopgenAgainstR, PairwisePhiptAndMantel) {
  testing::ScratchDir dir;
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> u(0, 1);
  const uint32_t perms = 999;

  // Four populations; the first two alike, the others apart at a few loci.
  const std::vector<uint32_t> sizes = {8, 10, 12, 9};
  // The presence probability at the first 8 of 30 loci is 0.2 plus the population's shift, and
  // 0.45 elsewhere. Pop1 and Pop2 thus differ by 0.05 there, Pop1 and Pop4 by 0.6.
  const std::vector<double> shift = {0.0, 0.05, 0.35, 0.6};
  std::vector<std::string> rows;
  AmovaDesign design;
  design.pops = 4;
  for (uint32_t p = 0; p < 4; ++p)
    for (uint32_t k = 0; k < sizes[p]; ++k) {
      std::string row;
      for (uint32_t l = 0; l < 30; ++l) row += u(rng) < (l < 8 ? 0.2 + shift[p] : 0.45) ? '1' : '0';
      rows.push_back(row);
      design.pop.push_back(p);
    }
  const Band band(rows);
  {
    // R reads the bands as a space-separated 0/1 matrix, with each row's population numbered from
    // 1.
    std::ofstream x("X.txt"), pop("pop.txt");
    for (size_t i = 0; i < rows.size(); ++i) {
      for (size_t l = 0; l < rows[i].size(); ++l) x << (l ? " " : "") << rows[i][l];
      x << "\n";
      pop << design.pop[i] + 1 << "\n";
    }
  }

  // Mantel 1: 60 places on a continent, genetic distances growing with the great-circle
  // distance plus noise. Mantel 2: 45 places on a plane, log(1 + Euclidean distance), and a
  // weak relation.
  std::vector<PairTriangle> genetic, geographic;
  for (int k = 1; k <= 2; ++k) {
    const uint32_t n = k == 1 ? 60 : 45;
    Coordinates c;
    for (uint32_t i = 0; i < n; ++i) {
      c.names.push_back("P" + std::to_string(i + 1));
      // Set 1 spans latitude 35 to 60 and longitude -10 to 30; set 2 spans a 100 by 100 square.
      // The last argument of GeographicDistances is true only for set 2, which R checks against
      // log1p of the Euclidean distance.
      c.first.push_back(k == 1 ? 35 + 25 * u(rng) : 100 * u(rng));
      c.second.push_back(k == 1 ? -10 + 40 * u(rng) : 100 * u(rng));
    }
    std::vector<size_t> order(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    const PairTriangle geo = GeographicDistances(
        c, order, k == 1 ? GeoDistance::GreatCircle : GeoDistance::Euclidean, k == 2);
    PairTriangle g(n);
    // A strong relation for the first, a weak one for the second (p away from its floor).
    const long double slope = k == 1 ? 0.3L / 4000 : 0.01L;
    for (size_t q = 0; q < g.v.size(); ++q) g.v[q] = 0.2L + geo.v[q] * slope + 0.3L * u(rng);
    std::ofstream xy("coords" + std::to_string(k) + ".csv");
    // 17 digits so that R reads back the coordinates velk used. R takes columns 2 and 3 by
    // position, so the header names do not matter.
    xy.precision(17);
    xy << "name,a,b\n";
    for (uint32_t i = 0; i < n; ++i)
      xy << c.names[i] << "," << c.first[i] << "," << c.second[i] << "\n";
    WriteMatrix("G" + std::to_string(k) + ".txt", g);
    WriteMatrix("geo" + std::to_string(k) + ".txt", geo);
    genetic.push_back(g);
    geographic.push_back(geo);
  }

  const auto r = RunR(perms);
  const auto dist = AmovaDistanceMatrix(band.View(), AmovaMissing::Pairwise);
  ASSERT_TRUE(dist.distances);
  // Seed 17 here and R's set.seed(1) give different permutations, so the p-values are compared
  // only within sampling error, while Phi must match to 1e-9.
  const PairwisePhiptResult v = RunPairwisePhipt(*dist.distances, design, {perms, 17, 0});
  for (uint32_t a = 1; a < 4; ++a)
    for (uint32_t b = 0; b < a; ++b) {
      const std::string key = std::to_string(a + 1) + " " + std::to_string(b + 1);
      ASSERT_TRUE(r.count("phi " + key)) << key;
      EXPECT_NEAR(v.Phi(a, b), r.at("phi " + key), 1e-9L) << key;
      ExpectSameP(v.p[PairwisePhiptResult::PairIndex(a, b)], r.at("p " + key), perms,
                  "PhiPT p " + key);
    }
  // The structured pairs are detected on both sides.
  EXPECT_LE(r.at("p 4 1"), 0.01L);
  EXPECT_LE(v.p[PairwisePhiptResult::PairIndex(3, 0)], 0.01L);

  for (int k = 1; k <= 2; ++k) {
    const std::string id = " " + std::to_string(k);
    ASSERT_TRUE(r.count("r" + id));
    EXPECT_LT(r.at("geodiff" + id), 1e-9L);
    const MantelResult m = RunMantel(genetic[k - 1], geographic[k - 1], {perms, 23, 0});
    // r involves no randomness, so it must agree to 1e-12, once the geographic matrices themselves
    // agree to 1e-9.
    EXPECT_NEAR(m.r, r.at("r" + id), 1e-12L);
    ExpectSameP(m.p_greater, r.at("mp" + id), perms, "Mantel p" + id);
  }
}

}  // namespace
}  // namespace velk
