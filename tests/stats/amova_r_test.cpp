// AMOVA checked against R's ade4 (amova and randtest), in one R process: on complete data the
// degrees of freedom, sums of squares, variance components, percentages and Phi statistics agree
// to 1e-9 for one and two levels; the permutation p-values agree within sampling error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "amova_reference.h"
#include "stats/amova.h"
#include "test_support.h"

namespace velk {
namespace {

using amova_reference::Band;

// One analysis: data with a given shape and structure, written for R and run in VELK.
struct Case {
  Band band;
  AmovaDesign design;
  bool test = false;  // run the permutation tests on both sides
};

// Individuals of population p draw band l with a probability that depends on the region of p
// for the first `region_loci` loci, 0.4 elsewhere.
Case MakeCase(std::mt19937& rng, const std::vector<uint32_t>& sizes,
              const std::vector<uint32_t>& region, uint32_t L, uint32_t region_loci, bool test) {
  Case c;
  c.test = test;
  c.design.pops = static_cast<uint32_t>(sizes.size());
  c.design.region = region;
  c.design.regions = region.empty() ? 0 : *std::max_element(region.begin(), region.end()) + 1;
  std::vector<std::string> rows;
  std::uniform_real_distribution<double> u(0, 1);
  for (uint32_t p = 0; p < sizes.size(); ++p) {
    for (uint32_t k = 0; k < sizes[p]; ++k) {
      std::string row;
      for (uint32_t l = 0; l < L; ++l) {
        double prob = 0.4;
        if (l < region_loci && !region.empty()) prob = region[p] == 0 ? 0.85 : 0.15;
        row += u(rng) < prob ? '1' : '0';
      }
      rows.push_back(row);
      c.design.pop.push_back(p);
    }
  }
  c.band = Band(rows);
  return c;
}

void WriteCase(const Case& c, int k) {
  std::ofstream x("X" + std::to_string(k) + ".txt"), pop("pop" + std::to_string(k) + ".txt");
  const MatrixView v = c.band.View();
  for (uint32_t i = 1; i <= v.n; ++i) {
    for (uint32_t l = 1; l <= v.L; ++l) x << (l > 1 ? " " : "") << int(v.At(i, l));
    x << "\n";
    pop << c.design.pop[i - 1] + 1 << "\n";
  }
  if (c.design.TwoLevels()) {
    std::ofstream reg("reg" + std::to_string(k) + ".txt");
    for (uint32_t g : c.design.region) reg << g + 1 << "\n";
  }
}

const char* const kScript = R"(
suppressPackageStartupMessages(library(ade4))
args <- commandArgs(trailingOnly = TRUE)
perms <- as.integer(args[1])
out <- function(k, key, v) cat(k, key, sprintf("%.17g", v), "\n")
for (k in seq_len(as.integer(args[2]))) {
  X <- as.matrix(read.table(paste0("X", k, ".txt")))
  pop <- scan(paste0("pop", k, ".txt"), quiet = TRUE)
  samples <- as.data.frame(sapply(seq_len(max(pop)), function(p) as.integer(pop == p)))
  structures <- NULL
  if (file.exists(paste0("reg", k, ".txt")))
    structures <- data.frame(region = factor(scan(paste0("reg", k, ".txt"), quiet = TRUE)))
  a <- amova(samples, dist(X), structures)
  out(k, "df", a$results$Df)
  out(k, "ssd", a$results[["Sum Sq"]])
  out(k, "msd", a$results[["Mean Sq"]])
  out(k, "sigma", a$componentsofcovariance$Sigma)
  out(k, "percent", a$componentsofcovariance[["%"]])
  out(k, "phi", a$statphi$Phi)
  if (file.exists(paste0("test", k))) {
    set.seed(k)
    out(k, "p", randtest(a, nrepet = perms)$pvalue)
  }
}
)";

using Results = std::map<std::string, std::vector<long double>>;  // "k key" -> values

Results RunR(int cases, uint32_t perms) {
  testing::WriteFile("amova.R", kScript);
  const std::string command = "Rscript amova.R " + std::to_string(perms) + " " +
                              std::to_string(cases) + " > r_out.txt 2> r_err.txt";
  const int rc = std::system(command.c_str());
  EXPECT_EQ(rc, 0) << "Rscript with ade4 failed (scripts/install-deps installs r-base-core and "
                      "r-cran-ade4): "
                   << testing::ReadFile("r_err.txt");
  Results r;
  std::istringstream in(testing::ReadFile("r_out.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string k, key;
    fields >> k >> key;
    std::string v;
    while (fields >> v) r[k + " " + key].push_back(std::strtold(v.c_str(), nullptr));
  }
  return r;
}

void ExpectClose(const std::vector<long double>& velk, const std::vector<long double>& r,
                 const std::string& what) {
  ASSERT_EQ(velk.size(), r.size()) << what;
  for (size_t k = 0; k < r.size(); ++k)
    EXPECT_NEAR(velk[k], r[k], 1e-9L * std::max(1.0L, std::fabs(r[k]))) << what << " row " << k;
}

TEST(AmovaAgainstAde4, TableAndPValues) {
  testing::ScratchDir dir;
  std::mt19937 rng(20261213);
  const uint32_t perms = 999;
  std::vector<Case> cases;
  // One level, unbalanced, no structure: p anywhere in (0, 1].
  cases.push_back(MakeCase(rng, {12, 15, 18}, {}, 40, 0, true));
  // Two levels, balanced: regions differ at 10 loci, populations within them do not. Twelve
  // populations give 462 splits into regions, so a permutation seldom repeats the observed
  // split (ade4 counts such a repeat as less extreme when its sum rounds lower).
  cases.push_back(MakeCase(rng, std::vector<uint32_t>(12, 5), {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
                           40, 10, true));
  // Two levels, unbalanced, for the coefficients of unequal sizes (table only).
  cases.push_back(MakeCase(rng, {5, 9, 4, 12, 7}, {0, 0, 1, 1, 1}, 30, 6, false));
  for (size_t k = 0; k < cases.size(); ++k) {
    WriteCase(cases[k], static_cast<int>(k + 1));
    if (cases[k].test) testing::WriteFile("test" + std::to_string(k + 1), "");
  }
  const Results r = RunR(static_cast<int>(cases.size()), perms);
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::string id = std::to_string(k + 1) + " ";
    const Case& c = cases[k];
    const auto dist = AmovaDistanceMatrix(c.band.View(), AmovaMissing::Pairwise);
    ASSERT_TRUE(dist.distances);
    AmovaOptions o;
    o.permutations = c.test ? perms : 0;
    o.seed = 99 + k;
    const AmovaResult v = RunAmova(*dist.distances, c.design, o);
    const AmovaTable& t = v.table;
    ExpectClose(t.df, r.at(id + "df"), id + "df");
    ExpectClose(t.ssd, r.at(id + "ssd"), id + "ssd");
    ExpectClose(t.msd, r.at(id + "msd"), id + "msd");
    ExpectClose(t.sigma, r.at(id + "sigma"), id + "sigma");
    ExpectClose(t.percent, r.at(id + "percent"), id + "percent");
    // ade4 lists Phi (and its tests) from the bottom level up: PT, PR, RT.
    std::vector<long double> phi = r.at(id + "phi");
    std::reverse(phi.begin(), phi.end());
    ExpectClose(t.phi, phi, id + "phi");
    if (!c.test) continue;
    std::vector<long double> p = r.at(id + "p");
    std::reverse(p.begin(), p.end());
    ASSERT_EQ(v.p.size(), p.size());
    for (size_t j = 0; j < p.size(); ++j) {
      // Two estimates from 999 permutations each: their difference has a standard deviation
      // of about sqrt(2 p (1 - p) / 1000).
      const double mid = static_cast<double>(v.p[j] + p[j]) / 2;
      const double sd = std::sqrt(2 * mid * (1 - mid) / perms);
      EXPECT_NEAR(static_cast<double>(v.p[j]), static_cast<double>(p[j]), 4.5 * sd + 0.003)
          << id << "p " << j;
    }
  }
  // The structured case is detected on both sides.
  EXPECT_LE(r.at("2 p")[0], 0.01L);
}

}  // namespace
}  // namespace velk
