# Reads the GenePop and Structure files of write_hostile.py back with adegenet: the individuals,
# in order, and each one's cells must be those exported.
# Usage: Rscript read_hostile.R DIR    (exit 77: adegenet is not installed)
dir <- commandArgs(trailingOnly = TRUE)[1]
if (!requireNamespace("adegenet", quietly = TRUE)) {
  cat("SKIPPED: adegenet is not installed - scripts/install-deps installs r-cran-adegenet\n")
  quit(status = 77)
}
suppressPackageStartupMessages(library(adegenet))
failures <- 0
check <- function(ok, what) {
  if (!isTRUE(ok)) {
    cat("FAILED:", what, "\n")
    failures <<- failures + 1
  }
}
expected_of <- function(file) {
  e <- read.delim(sub("\\.(gen|str)$", ".expected", file), header = FALSE, quote = "",
                  comment.char = "", colClasses = "character", col.names = c("name", "row"))
  e
}
# The cells of a row as presence 1, absence 0, missing NA, individuals by loci.
cells_of <- function(rows) {
  t(sapply(rows, function(r) {
    v <- strsplit(r, "")[[1]]
    as.numeric(ifelse(v == "?", NA, v))
  }, USE.NAMES = FALSE))
}
# adegenet numbers the individuals instead when two share a name (which the data set allows).
check_names <- function(read, written, f) {
  if (anyDuplicated(written)) written <- as.character(seq_along(written))
  check(identical(read, written), paste(f, "names", paste(read, collapse = " | ")))
}
gens <- Sys.glob(file.path(dir, "*.gen"))
for (f in gens) {
  e <- expected_of(f)
  g <- tryCatch(read.genepop(f, ncode = 2L, quiet = TRUE), error = function(x) x)
  if (inherits(g, "error")) {
    check(FALSE, paste(f, conditionMessage(g)))
    next
  }
  check_names(indNames(g), e$name, f)
  cells <- cells_of(e$row)
  t <- tab(g)
  for (l in 1:3) {
    col <- t[, paste0("Locus", l, ".01")]
    check(all(is.na(col) == is.na(cells[, l])), paste(f, "missing cells of locus", l))
    ok <- !is.na(cells[, l])
    check(all(col[ok] == cells[ok, l]), paste(f, "presences of locus", l))
  }
}
strs <- Sys.glob(file.path(dir, "*.str"))
for (f in strs) {
  e <- expected_of(f)
  s <- tryCatch(read.structure(f, n.ind = nrow(e), n.loc = 3, onerowperind = TRUE, col.lab = 1,
                               col.pop = 0, col.others = 0, row.marknames = 1,
                               NA.char = "missing", ask = FALSE, quiet = TRUE),
                error = function(x) x)
  if (inherits(s, "error")) {
    check(FALSE, paste(f, conditionMessage(s)))
    next
  }
  check_names(indNames(s), e$name, f)
  cells <- cells_of(e$row)
  t <- tab(s)
  for (l in 1:3) {
    ok <- !is.na(cells[, l])
    check(all(t[ok, paste0("Locus", l, ".1")] == cells[ok, l]), paste(f, "presences of locus", l))
    check(all(t[!ok, paste0("Locus", l, ".-9")] == 2), paste(f, "missing cells of locus", l))
  }
}
check(length(gens) >= 5 && length(strs) >= 5, "too few GenePop or Structure files")
if (failures > 0) quit(status = 1)
cat("adegenet read", length(gens) + length(strs), "files with hostile names as written\n")
