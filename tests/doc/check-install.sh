#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: every file in its place, the desktop entry valid and
# pointing at what was installed, the man page readable by man, and the installed velk-batch
# running a script and finding the installed guide from any working folder.
#   check-install.sh BUILD_DIR WITH_GUIDE(ON/OFF)
set -euo pipefail
build=$1
with_guide=$2
fail() { echo "check-install: $*" >&2; exit 1; }
export LC_ALL=C.UTF-8
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# path, and "x" when it must be executable
expected=(
  "bin/velk x"
  "bin/velk-batch x"
  "share/applications/velk.desktop -"
  "share/icons/hicolor/scalable/apps/velk.svg -"
  "share/man/man1/velk-batch.1 -"
)
if [ "$with_guide" = ON ]; then
  expected+=("share/doc/velk/velkhelp.pdf -" "share/icons/hicolor/48x48/apps/velk.png -")
fi
for entry in "${expected[@]}"; do
  read -r path mode <<<"$entry"
  [ -s "$prefix/$path" ] || fail "missing or empty: $path"
  [ "$mode" != x ] || [ -x "$prefix/$path" ] || fail "not executable: $path"
done

desktop=$prefix/share/applications/velk.desktop
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
else
  fail "desktop-file-validate not found (desktop-file-utils: run scripts/install-deps)"
fi
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry runs $exec_name, which is not installed"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ] ||
  fail "the desktop entry's icon $icon_name is not installed"
if [ "$with_guide" = ON ]; then
  # A PNG's width and height are the two big-endian words at bytes 16 to 23.
  png=$prefix/share/icons/hicolor/48x48/apps/$icon_name.png
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "not a PNG: $png"
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$size" = 48x48 ] || fail "the 48x48 icon is $size"
fi

man_page=$prefix/share/man/man1/velk-batch.1
warnings=$(groff -man -Tutf8 -ww -z "$man_page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the man page: $warnings"
if command -v lexgrog >/dev/null; then
  lexgrog "$man_page" | grep -q 'velk-batch - ' || fail "the man page has no NAME line man can index"
fi
if command -v man >/dev/null; then
  shown=$(MANWIDTH=80 man -l "$man_page" 2>/dev/null)
  for heading in NAME DESCRIPTION "EXIT STATUS"; do
    grep -q "^$heading" <<<"$shown" || fail "man shows no $heading section"
  done
fi

# The installed velk-batch, run from a folder without the guide.
mkdir "$scratch/work"
cd "$scratch/work"
out=$(printf 'run Help > About\nrun Help > Help\n' | "$prefix/bin/velk-batch" - 2>&1) && status=0 || status=$?
grep -q "Displaying About Box" <<<"$out" || fail "the installed velk-batch did not run: $out"
if [ "$with_guide" = ON ]; then
  [ "$status" -eq 0 ] || fail "Help did not find the installed guide (status $status): $out"
else
  [ "$status" -eq 1 ] || fail "Help without a guide should show an error (status $status): $out"
fi
echo "check-install: ${#expected[@]} files in place"
