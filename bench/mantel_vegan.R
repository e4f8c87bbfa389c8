# vegan's mantel on matrices of the shape bench_popgen_phipt uses: 2000 places in a square,
# genetic distances rising with distance plus noise, 999 permutations on one core.
#   Rscript bench/mantel_vegan.R [permutations]
suppressPackageStartupMessages(library(vegan))
args <- commandArgs(trailingOnly = TRUE)
perms <- if (length(args) > 0) as.integer(args[1]) else 999
set.seed(2026)
n <- 2000
xy <- matrix(100 * runif(2 * n), n, 2)
geo <- dist(xy)
gen <- 0.2 + 0.001 * geo + 0.3 * runif(length(geo))
t <- system.time(m <- mantel(gen, geo, permutations = perms, parallel = 1))
cpu <- t[["user.self"]] + t[["sys.self"]]
cat(sprintf("vegan mantel, %d individuals, %d permutations: %.2f s (cpu %.2f s); r = %.6f, p = %.4f\n",
            n, perms, t[["elapsed"]], cpu, m$statistic, m$signif))
