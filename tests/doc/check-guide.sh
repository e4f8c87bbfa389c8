#!/usr/bin/env bash
# The user guide PDF: at least a page per chapter, every chapter beginning a new page with its
# title, in the order of the chapter files, and every picture the chapters name embedded.
#   check-guide.sh VELKHELP.PDF GUIDE_DIR
set -euo pipefail
pdf=$1
guide=$2
fail() { echo "check-guide: $*" >&2; exit 1; }
for tool in pdfinfo pdftotext pdfimages; do
  command -v $tool >/dev/null || fail "$tool not found (poppler-utils: run scripts/install-deps)"
done
export LC_ALL=C.UTF-8
chapters=("$guide"/*.md)
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" -ge "${#chapters[@]}" ] || fail "$pages pages for ${#chapters[@]} chapters"

# The first line of text of every page, one a line (pdftotext ends each page with a form feed).
text=$(pdftotext -enc UTF-8 "$pdf" -)
# Ligatures ("fi" as one glyph) would keep a viewer's search for "file" from finding it.
if grep -qF -e 'ﬀ' -e 'ﬁ' -e 'ﬂ' -e 'ﬃ' -e 'ﬄ' <<<"$text"; then fail "the text holds ligatures"; fi
tops=$(printf '%s' "$text" | awk 'BEGIN { RS = "\f" } {
  n = split($0, lines, "\n"); top = ""
  for (k = 1; k <= n; k++) if (lines[k] ~ /[^ \t]/) { top = lines[k]; break }
  gsub(/^[ \t]+|[ \t]+$/, "", top); print top }')
page=0
for chapter in "${chapters[@]}"; do
  title=$(head -n 1 "$chapter" | sed 's/^# //')
  found=$(printf '%s\n' "$tops" | awk -v t="$title" -v after="$page" 'NR > after && $0 == t { print NR; exit }')
  [ -n "$found" ] || fail "no page after page $page begins with the title \"$title\""
  page=$found
done

named=$(grep -ohE '!\[[^]]*\]\([^)]+\)' "${chapters[@]}" | sed -E 's/.*\((.*)\)/\1/' | sort -u | wc -l)
embedded=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image"' | wc -l)
[ "$embedded" -ge "$named" ] || fail "$embedded pictures embedded, the chapters name $named"
echo "check-guide: $pages pages, ${#chapters[@]} chapters, $embedded pictures"
