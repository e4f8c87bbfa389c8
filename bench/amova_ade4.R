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
# Wall time, and processor time (user + system), which a busy machine disturbs less.
cpu <- function(t) t[["user.self"]] + t[["sys.self"]]
cat(sprintf("dist: %.2f s (cpu %.2f s)\n", t_dist[["elapsed"]], cpu(t_dist)))
cat(sprintf("amova: %.2f s (cpu %.2f s)\n", t_amova[["elapsed"]], cpu(t_amova)))
cat(sprintf("randtest, %d permutations: %.2f s (cpu %.2f s), %.3f s (cpu) a permutation\n",
            perms, t_test[["elapsed"]], cpu(t_test), cpu(t_test) / perms))
cat(sprintf("amova + randtest: %.2f s (cpu %.2f s); p = %.4f\n",
            t_amova[["elapsed"]] + t_test[["elapsed"]], cpu(t_amova) + cpu(t_test), r$pvalue))
