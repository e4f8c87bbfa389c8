#!/bin/sh
# Writes the files the reader tests read back: velk-batch runs write_files.velk on pops.txt in a
# fresh folder. Usage: write_files.sh VELK_BATCH FIXTURE OUT_DIR
set -eu
batch=$1 fixture=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
cp "$fixture" "$out/pops.txt"
cd "$out"
"$batch" --seed 1 "$here/write_files.velk" >batch.out 2>batch.err || {
  echo "velk-batch failed:"; cat batch.out batch.err; exit 1; }
for f in data.nex characters.nex restriction.nex pops.gen pops.str nul.ph plain.ph; do
  [ -s "$f" ] || { echo "velk-batch wrote no $f"; cat batch.err; exit 1; }
done
echo "files written to $out"
