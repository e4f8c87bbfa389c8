#!/bin/sh
# The genebank-scale job as one run of velk-batch: import a presence/absence report of sequencing
# markers (6000 samples x 60000 markers, about 720 MB), "Standard Similarity" (Jaccard) written
# to the analysis file, "UPGMA (multifurcating)", principal coordinates (10 axes). Beside it the
# Python peer's script for the same job (pandas + numpy + fastcluster + scipy), in turns, each
# run timed as a whole process with /usr/bin/time: wall time and peak memory, their medians and
# the ratio of the medians.
#
# usage: bench/genebank.sh VELK_BATCH PEERS_DIR [SAMPLES MARKERS]     (RUNS=N turns, default 3;
# NO_PEER=1 times VELK alone; REPORT=path uses that report instead of making one; KEEP=dir keeps
# what the runs wrote there)
# The peer needs python3-numpy, python3-pandas, python3-scipy, python3-fastcluster and
# libopenblas0-pthread (without OpenBLAS numpy's products run 50 times slower). OPENBLAS_CORETYPE
# and OPENBLAS_L2_SIZE, which some machines set, slow numpy's products: they are unset for the
# peer's command alone.
set -eu
velk=$(readlink -f "$1")
peers=$(readlink -f "$2")
samples=${3:-6000}
markers=${4:-60000}
runs=${RUNS:-3}
work=${KEEP:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work"

report=${REPORT:-}
if [ -z "$report" ]; then
  report=$work/report.csv
  echo "making a report of $samples samples x $markers markers..."
  /usr/bin/python3 "$peers/gen_dart.py" "$samples" "$markers" "$report"
fi
echo "report: $(du -m "$report" | cut -f1) MB"

cat > job.velk <<SCRIPT
import report "$report" population=4
set AnalysisFileName analysis.txt
set TreeFileName outtree.ph
run Analysis > Standard Similarity
run Trees > UPGMA (multifurcating)
run Analysis > Principal Coordinates (PCoA)
SCRIPT

# One run: prints "WALL PEAK_KB" or fails with what the command wrote.
measure() {
  /usr/bin/time -f "%e %M" -o time.txt "$@" > out.txt 2> err.txt || {
    cat out.txt err.txt
    return 1
  }
  cat time.txt
}

velk_run() {
  rm -f analysis.txt outtree.ph
  measure "$velk" job.velk
}

peer_run() {
  rm -rf out_py
  measure env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 \
    "$peers/e2e_genebank.py" "$report" out_py
}

: > velk.times
: > peer.times
i=1
while [ "$i" -le "$runs" ]; do
  v=$(velk_run)
  echo "turn $i VELK: $v (s, KB peak)"
  echo "$v" >> velk.times
  if [ -z "${NO_PEER:-}" ]; then
    q=$(peer_run)
    echo "turn $i peer: $q (s, KB peak)"
    echo "$q" >> peer.times
  fi
  i=$((i + 1))
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
vw=$(cut -d' ' -f1 velk.times | median)
vm=$(cut -d' ' -f2 velk.times | median)
echo "VELK: median $vw s wall, $((vm / 1024)) MiB peak"
if [ -z "${NO_PEER:-}" ]; then
  pw=$(cut -d' ' -f1 peer.times | median)
  pm=$(cut -d' ' -f2 peer.times | median)
  echo "peer: median $pw s wall, $((pm / 1024)) MiB peak"
  awk -v v="$vw" -v p="$pw" 'BEGIN { printf "ratio VELK / peer: %.3f (%.1f times faster)\n", v / p, p / v }'
fi
