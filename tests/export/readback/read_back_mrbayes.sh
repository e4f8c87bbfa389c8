#!/bin/sh
# Executes VELK's Nexus files in MrBayes and checks that it read the taxa and the band matrix
# cell by cell (its "showmatrix"), for a DATA block with distances, a CHARACTERS block and the
# RESTRICTION data type. Usage: read_back_mrbayes.sh DIR    (exit 77: MrBayes is not installed)
set -u
dir=$1
mb=$(command -v mb || command -v mrbayes || true)
if [ -z "$mb" ]; then
  echo "SKIPPED: MrBayes is not installed - scripts/install-deps installs mrbayes"
  exit 77
fi
cd "$dir" || exit 1
status=0
for f in data.nex characters.nex restriction.nex; do
  out=$(printf 'set quitonerror=yes\nexecute %s\nshowmatrix\nquit\n' "$f" | timeout 60 "$mb" 2>&1)
  if ! printf '%s\n' "$out" | grep -q "Successfully read matrix"; then
    echo "FAILED: MrBayes did not read the matrix of $f:"; printf '%s\n' "$out" | tail -20
    status=1
    continue
  fi
  # The rows of "showmatrix": name and cells, one individual a line, in the file's order.
  # MrBayes shows a missing cell of RESTRICTION data as N.
  rows=$(printf '%s\n' "$out" | sed -n 's/^ *\(p[12][abc]\) *\([01?N]*\)$/\1 \2/p' | tr '\n' ' ')
  want="p1a 10101 p1b 11?01 p1c 01101 p2a 01011 p2b 0?010 p2c 1001? "
  [ "$f" = restriction.nex ] && want=$(printf '%s' "$want" | tr '?' N)
  if [ "$rows" != "$want" ]; then
    echo "FAILED: MrBayes read $f as: $rows"; status=1
  fi
done
[ $status -eq 0 ] && echo "MrBayes read every Nexus file as written"
exit $status
