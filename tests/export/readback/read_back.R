# Reads VELK's files back with ape and adegenet and checks what they read: the tree's tips,
# name and branch lengths, the GenePop and Structure individuals, loci, populations and cells.
# Usage: Rscript read_back.R DIR    (exit 77: a package is not installed)
args <- commandArgs(trailingOnly = TRUE)
dir <- args[1]
absent <- Filter(function(p) !requireNamespace(p, quietly = TRUE), c("ape", "adegenet"))
if (length(absent) > 0) {
  cat("SKIPPED: R package(s) not installed:", absent,
      "- scripts/install-deps installs r-cran-ape and r-cran-adegenet\n")
  quit(status = 77)
}
suppressPackageStartupMessages({
  library(ape)
  library(adegenet)
})
failures <- 0
check <- function(ok, what) {
  if (!isTRUE(ok)) {
    cat("FAILED:", what, "\n")
    failures <<- failures + 1
  }
}
path <- function(name) file.path(dir, name)

names <- c("p1a", "p1b", "p1c", "p2a", "p2b", "p2c")
# The cells of pops.txt, individuals by loci: 1 presence, 0 absence, NA missing.
cells <- matrix(c(1, 0, 1, 0, 1,
                  1, 1, NA, 0, 1,
                  0, 1, 1, 0, 1,
                  0, 1, 0, 1, 1,
                  0, NA, 0, 1, 0,
                  1, 0, 0, 1, NA), nrow = 6, byrow = TRUE, dimnames = list(names, NULL))
loci <- paste0("Locus", 1:5)

# Trees: the line without the NUL byte reads without a word; the classic line reads the same
# tree after ape's warning about the NUL.
warned <- character()
plain <- withCallingHandlers(read.tree(path("plain.ph")), warning = function(w) {
  warned <<- c(warned, conditionMessage(w))
  invokeRestart("muffleWarning")
})
check(length(warned) == 0, paste("ape warned on the tree line without NUL:", warned))
check(inherits(plain, "phylo"), "plain.ph is a tree")
check(setequal(plain$tip.label, names), "the tree's tips are the six individuals")
check(identical(plain$node.label[1], "StdJaccard"), "the tree is named StdJaccard")
check(is.ultrametric(plain), "a UPGMA tree is ultrametric")
p1 <- getMRCA(plain, c("p1a", "p1b", "p1c"))
check(length(extract.clade(plain, p1)$tip.label) == 3, "P1 forms a clade of its own")
check(isTRUE(all.equal(max(node.depth.edgelength(plain)), 0.277777778 + 0.118518519)),
      "the root-to-tip length is that of the UPGMA tree")
warned <- character()
nul <- withCallingHandlers(read.tree(path("nul.ph")), warning = function(w) {
  warned <<- c(warned, conditionMessage(w))
  invokeRestart("muffleWarning")
})
check(any(grepl("embedded nul", warned)), "ape warns about the NUL byte of the classic line")
check(isTRUE(all.equal(nul, plain)), "the classic line gives the same tree")

# GenePop: one population; presence 0100, absence 0202, missing 0000 (adegenet takes the "00"
# of a presence for an allele of its own).
g <- read.genepop(path("pops.gen"), ncode = 2L, quiet = TRUE)
check(nInd(g) == 6, "GenePop: six individuals")
check(nLoc(g) == 5, "GenePop: five loci")
check(nPop(g) == 1, "GenePop: one population")
check(identical(indNames(g), names), "GenePop: the individual names")
check(identical(locNames(g), loci), "GenePop: the locus names")
t <- tab(g)
for (l in 1:5) {
  col01 <- t[, paste0(loci[l], ".01")]
  col02 <- t[, paste0(loci[l], ".02")]
  expect <- cells[, l]
  check(identical(is.na(col01), is.na(expect)), paste("GenePop: missing cells of", loci[l]))
  ok <- !is.na(expect)
  check(all(col01[ok] == expect[ok]), paste("GenePop: presences of", loci[l]))
  check(all(col02[ok] == 2 * (1 - expect[ok])), paste("GenePop: absences of", loci[l]))
}

# Structure, diploid with absences as 0/0 and the groups as population numbers.
read_str <- function(na) {
  read.structure(path("pops.str"), n.ind = 6, n.loc = 5, onerowperind = TRUE, col.lab = 1,
                 col.pop = 2, col.others = 0, row.marknames = 1, NA.char = na, ask = FALSE,
                 quiet = TRUE)
}
s <- read_str("-9")
check(nInd(s) == 6, "Structure: six individuals")
check(nLoc(s) == 5, "Structure: five loci")
check(identical(indNames(s), names), "Structure: the individual names")
check(identical(locNames(s), loci), "Structure: the locus names")
check(identical(as.character(pop(s)), rep(c("1", "2"), each = 3)),
      "Structure: populations 1 (P1) and 2 (P2)")
# With -9 as the missing mark adegenet drops every genotype holding one: only "2 2" (an
# absence) survives, and a presence ("1 -9") reads as missing.
t <- tab(s)
for (l in 1:5) {
  col <- t[, paste0(loci[l], ".2")]
  absence <- !is.na(cells[, l]) & cells[, l] == 0
  check(identical(!is.na(col), absence), paste("Structure: absences kept at", loci[l]))
  check(all(col[absence] == 2), paste("Structure: an absence is 2 2 at", loci[l]))
}
# Read with -9 as an allele, every cell is there.
t <- tab(read_str("missing"))
for (l in 1:5) {
  one <- t[, paste0(loci[l], ".1")]
  expect <- cells[, l]
  ok <- !is.na(expect)
  check(all(one[ok] == expect[ok]), paste("Structure: presences at", loci[l]))
  check(all(t[!ok, paste0(loci[l], ".-9")] == 2), paste("Structure: missing at", loci[l]))
}

if (failures > 0) quit(status = 1)
cat("ape and adegenet read every file as written\n")
