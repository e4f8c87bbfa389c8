# ade4's amova + randtest on data of the shape bench_amova uses: 2000 individuals x 1000 loci,
# 40 % presences (complete: dist() and ade4's Euclidean check need complete data), 10
# populations. Compute time only, as bench_amova measures.
#   Rscript bench/amova_ade4.R [permutations]
suppressPackageStartupMessages(library(ade4))
args <- commandArgs(trailingOnly = TRUE)
perms <- if (length(args) > 0) as.integer(args[1]) else 999
set.seed(2024)
n <- 2000; L <- 1000; pops <- 10
X <- matrix(as.integer(runif(n * L) < 0.4), n, L)
pop <- factor(rep(seq_len(pops), each = n / pops))
samples <- as.data.frame(unclass(table(seq_len(n), pop)))
t_dist <- system.time(d <- dist(X))
t_amova <- system.time(a <- amova(samples, d))
t_test <- system.time(r <- randtest(a, nrepet = perms))
cat(sprintf("dist: %.2f s\namova: %.2f s\nrandtest (%d permutations): %.2f s\n",
            t_dist[["elapsed"]], t_amova[["elapsed"]], perms, t_test[["elapsed"]]))
cat(sprintf("amova + randtest: %.2f s; p = %.4f\n", t_amova[["elapsed"]] + t_test[["elapsed"]],
            r$pvalue))
