#!/bin/sh
# The job a user waits for, end to end through velk-batch: load a band matrix, "Standard
# Similarity" (Jaccard) written to the analysis file, "UPGMA (multifurcating)", the Newick line.
# Whole-process wall time, CPU time and peak memory, on one thread and on all, beside the peers'
# scripts (numpy + fastcluster, R) when their folder is given and they can run.
#
# usage: bench/e2e.sh VELK_BATCH INDIVIDUALS LOCI [PEERS_DIR]     (NO_R=1 leaves R out, SHOW=1
# prints what each run wrote; RUNS=N with hyperfine installed also times VELK on one thread and
# the numpy + fastcluster script N times each and prints their ratio)
# Random data, 40 % presences then 5 % missing cells, individuals in rows with names first.
set -eu
velk=$(readlink -f "$1")
n=$2
loci=$3
peers=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

awk -v n="$n" -v L="$loci" 'BEGIN {
  srand(20261213 + n * 100003 + L)
  for (i = 1; i <= n; i++) {
    line = sprintf("I%04d", i)
    for (l = 1; l <= L; l++) {
      c = rand() < 0.4 ? "1" : "0"
      if (rand() < 0.05) c = "?"
      line = line " " c
    }
    print line
  }
  print "*"
}' > data.txt

cat > job.velk <<'SCRIPT'
fields RadioGroup1=rows CheckBox1=true CheckBox2=false CheckBox4=false
load data.txt
set AnalysisFileName analysis.txt
set TreeFileName outtree.ph
run Analysis > Standard Similarity
run Trees > UPGMA (multifurcating)
SCRIPT

measure() {
  label=$1
  shift
  rm -f analysis.txt outtree.ph
  /usr/bin/time -f "$label: %e s wall, %U s user, %S s sys, %M KB peak" "$@" > out.txt 2> time.txt ||
    { cat time.txt; return 1; }
  tail -n 1 time.txt
  if [ -n "${SHOW:-}" ]; then cat out.txt; head -c 300 analysis.txt 2> /dev/null; fi
}

echo "== $n individuals x $loci loci"
measure "VELK, 1 thread " "$velk" --threads 1 job.velk
measure "VELK, 2 threads" "$velk" --threads 2 job.velk
if [ -n "$peers" ]; then
  mkdir -p out
  if /usr/bin/python3 -c 'import numpy, fastcluster' 2> /dev/null; then
    OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
      measure "numpy + fastcluster, 1 thread" /usr/bin/python3 "$peers/e2e_python.py" data.txt out
  fi
  if [ -n "${RUNS:-}" ] && command -v hyperfine > /dev/null; then
    OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 hyperfine --runs "$RUNS" --style basic \
      -n "VELK, 1 thread" "rm -f analysis.txt outtree.ph; '$velk' --threads 1 job.velk" \
      -n "numpy + fastcluster" "/usr/bin/python3 $peers/e2e_python.py data.txt out"
  fi
  if [ -z "${NO_R:-}" ] && command -v Rscript > /dev/null && Rscript -e 'library(vegan); library(ape)' > /dev/null 2>&1; then
    OPENBLAS_NUM_THREADS=1 measure "R (vegan, hclust, ape)" Rscript "$peers/e2e_r.R" data.txt out
  fi
fi
