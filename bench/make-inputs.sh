#!/usr/bin/env bash
# Makes the benchmark inputs from real typeset documents that Debian's TeX Live documentation
# packages ship, and caches them in DATA_DIR (default bench/data):
#   text-1000.pdf   1000 pages from three long manuals
#   mixed-2000.pdf  2000 pages from many short documents, so many fonts and resources
#   text-500.pdf    500 pages of one manual, for the interactive measurement
#   prose-500.pdf   500 pages of running text in two fonts, for the interactive measurement
#   scanned-200.pdf 200 pages as a scanner makes them: each page one JPEG picture (about 64 MB)
# and, with --large, also
#   scanned-2000.pdf 2000 scanned pages of about 1 GB, the pictures of 200 pages taken ten times
# Needs the documentation packages texlive-latex-base-doc and texlive-latex-recommended-doc,
# groff and ghostscript for the prose, and poppler-utils and img2pdf for the scanned pages, which
# bench/run.sh installs.
#
#   bash bench/make-inputs.sh [--large] [DATA_DIR]
set -euo pipefail

large=false
if [ "${1:-}" = --large ]; then
  large=true
  shift
fi
data_dir=${1:-"$(dirname "$0")/data"}
doc_root=/usr/share/doc/texlive-doc/latex

# Makes DATA_DIR/NAME with PAGES pages from qpdf page selections ("FILE RANGE" pairs), unless it
# is there already; through a temporary file, so that an interrupted run leaves no half-made input.
make_input() {
  local out=$data_dir/$1 pages=$2
  shift 2
  [ -f "$out" ] && return
  qpdf --warning-exit-0 --no-warn --empty --pages "$@" -- "$out.tmp"
  keep_made "$out" "$pages"
}

# Renames the made OUT.tmp to OUT when it has PAGES pages, else removes it and fails.
keep_made() {
  local out=$1 pages=$2
  if [ "$(qpdf --show-npages "$out.tmp")" -ne "$pages" ]; then
    echo "make-inputs.sh: $(basename "$out") came out without $pages pages" >&2
    rm -f "$out.tmp"
    exit 1
  fi
  mv "$out.tmp" "$out"
}

# Page selections for 2000 pages: whole short documents (10 to 120 pages, not encrypted),
# taken in path order, the last one cut so that the total is exactly 2000.
mixed_selection() {
  local wanted=2000 total=0 file pages
  while IFS= read -r file; do
    qpdf --is-encrypted "$file" >/dev/null 2>&1 && continue
    pages=$(qpdf --show-npages "$file" 2>/dev/null) || continue
    [ "$pages" -ge 10 ] && [ "$pages" -le 120 ] || continue
    if [ $((total + pages)) -ge $wanted ]; then
      printf '%s\n%s\n' "$file" "1-$((wanted - total))"
      return
    fi
    printf '%s\n%s\n' "$file" "1-$pages"
    total=$((total + pages))
  done < <(find /usr/share/doc/texlive-doc -name '*.pdf' | LC_ALL=C sort)
}

mkdir -p "$data_dir"
make_input text-1000.pdf 1000 \
  "$doc_root/base/source2e.pdf" 1-400 \
  "$doc_root/memoir/memman.pdf" 1-350 \
  "$doc_root/hyperref/hyperref.pdf" 1-250
if [ ! -f "$data_dir/mixed-2000.pdf" ]; then
  mapfile -t selection < <(mixed_selection)
  make_input mixed-2000.pdf 2000 "${selection[@]}"
fi
make_input text-500.pdf 500 "$doc_root/base/source2e.pdf" 1-500

# Running text as a word processor makes it: the GPL's paragraphs, seventy times over as
# numbered chapters, typeset with groff's ms macros in Times and turned into PDF by ghostscript.
prose_source() {
  local chapter
  for chapter in $(seq 1 70); do
    printf '.NH\nChapter %d\n' "$chapter"
    awk 'BEGIN { RS = "" } {
      gsub(/[ \t]*\n[ \t]*/, " "); sub(/^[ \t]+/, "")
      if ($0 ~ /^[.\047]/) $0 = "\\&" $0
      print ".PP"; print
    }' /usr/share/common-licenses/GPL-3
  done
}
if [ ! -f "$data_dir/prose-500.pdf" ]; then
  prose_source | groff -ms -Tps | ps2pdf - "$data_dir/prose-all.pdf.tmp"
  make_input prose-500.pdf 500 "$data_dir/prose-all.pdf.tmp" 1-500
  rm -f "$data_dir/prose-all.pdf.tmp"
fi

# A scanned book: pages of the LaTeX sources rendered to JPEG pictures (pdftoppm, 150 dpi,
# quality 95, about 320 kB a page, as a scanner's pages are) and each wrapped in a page of its
# own by img2pdf, which copies the pictures into the PDF as they are.
# Makes DATA_DIR/NAME from pages 1-200 rendered at DPI, each picture taken TIMES times in turn.
make_scanned() {
  local out=$data_dir/$1 dpi=$2 times=$3
  [ -f "$out" ] && return
  local pictures
  pictures=$(mktemp -d)
  pdftoppm -jpeg -jpegopt quality=95 -r "$dpi" -f 1 -l 200 "$doc_root/base/source2e.pdf" \
    "$pictures/page"
  local list=() round
  for ((round = 0; round < times; round++)); do
    list+=("$pictures"/page-*.jpg)
  done
  img2pdf -o "$out.tmp" "${list[@]}"
  rm -rf "$pictures"
  keep_made "$out" $((200 * times))
}
make_scanned scanned-200.pdf 150 1
# The large one at 200 dpi (about 480 kB a page), so that 2000 pages come to about 1 GB.
if $large; then
  make_scanned scanned-2000.pdf 200 10
fi
