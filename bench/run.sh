#!/usr/bin/env bash
# Times plicora-impose against a plain qpdf rewrite and the pdf-lib reference on real documents.
#
#   bash bench/run.sh BUILD_DIR        (make bench)
#   BENCH_LARGE=1 bash bench/run.sh BUILD_DIR   also the 2000-page scanned book of about 1 GB
#
# Each case runs the three programs in turn, ROUNDS times (BENCH_ROUNDS, default 5), after one
# untimed warm-up round, and reports median wall times, their ratios and the peak memory.
# Goals: faster than pdf-lib; at most 0.6 x the qpdf rewrite's wall time on typeset text and
# 1.0 x on scanned pages; peak memory at most the rewrite's peak + 32 MiB; the large scanned book
# under 300 MiB. Then, where this build has them: the engine describing sheet faces for the
# preview (goals: one face in at most 5 ms, every face in at most 100 ms), the local server's
# memory, and the interactive preview in the desktop window and in Chromium.
set -euo pipefail

build_dir=$(cd "${1:?usage: bash bench/run.sh BUILD_DIR}" && pwd)
rounds=${BENCH_ROUNDS:-5}
bench_dir=$(cd "$(dirname "$0")" && pwd)
data_dir=$bench_dir/data
impose=$build_dir/cli/plicora-impose
reference=$bench_dir/reference
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Installs what only the benchmark needs (apt, non-interactive): the documents that the inputs
# are made from, and the timer that reports peak memory.
install_bench_packages() {
  local missing=() p
  for p in time texlive-latex-base-doc texlive-latex-recommended-doc groff ghostscript xvfb \
    poppler-utils img2pdf; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local apt_opts=(-o DPkg::Lock::Timeout=600 -y -q)
  echo "Installing ${missing[*]} for the benchmark..."
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${apt_opts[@]}" update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${apt_opts[@]}" install --no-install-recommends \
    "${missing[@]}"
}

[ -x "$impose" ] || { echo "run.sh: no $impose; build first" >&2; exit 1; }
install_bench_packages
if [ -n "${BENCH_LARGE:-}" ]; then
  bash "$bench_dir/make-inputs.sh" --large "$data_dir"
else
  bash "$bench_dir/make-inputs.sh" "$data_dir"
fi
[ -d "$reference/node_modules/pdf-lib" ] || (cd "$reference" && npm ci --no-audit --no-fund)

# Sets `argv` to the command line of a contestant (plicora, qpdf, pdflib) for a layout,
# input and output.
set_command() {
  local who=$1 layout=$2 input=$3 output=$4
  case $who-$layout in
    plicora-booklet) argv=("$impose" booklet --paper letter "$input" -o "$output") ;;
    plicora-nup) argv=("$impose" nup --paper letter --cols 2 --rows 2 "$input" -o "$output") ;;
    plicora-numbers) argv=("$impose" numbers "$input" -o "$output") ;;
    plicora-crop) argv=("$impose" crop --margin 18 "$input" -o "$output") ;;
    qpdf-*) argv=(qpdf "$input" "$output") ;;
    pdflib-*) argv=(node "$reference/impose.mjs" "$layout" "$input" "$output") ;;
  esac
}

# Runs one command; appends "wall-seconds cpu-seconds user-seconds peak-kilobytes" to the file
# RESULT. Wall time is taken by the shell (microseconds); CPU time (user + system), user time and
# peak resident memory by /usr/bin/time.
measure() {
  local result=$1
  shift
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%U %S %M' -o "$work/usage" "$@" >/dev/null
  local end=$EPOCHREALTIME
  read -r user system kilobytes < <(tail -n 1 "$work/usage")
  echo "$(calc "$end - $start") $(calc "$user + $system") $user $kilobytes" >>"$result"
}

# Prints the value of an arithmetic or comparison expression (comparisons give 1 or 0).
calc() { awk "BEGIN { print $1 }"; }
# The median of column COLUMN of the file FILE.
median_of() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
file_mb() { calc "$(stat -c %s "$1") / 1048576"; }
verdict() { if [ "$(calc "$1")" -eq 1 ]; then echo "met"; else echo "MISSED"; fi; }

# Prints one line of a case's report: the three medians of a column and plicora's ratios to the
# other two, each with whether it meets its goal (at most GOAL x qpdf).
report_line() {
  local label=$1 column=$2 out=$3 goal=$4 plicora qpdf pdflib
  plicora=$(median_of "$out-plicora.times" "$column")
  qpdf=$(median_of "$out-qpdf.times" "$column")
  pdflib=$(median_of "$out-pdflib.times" "$column")
  local vs_qpdf vs_pdflib
  vs_qpdf=$(calc "$plicora / $qpdf")
  vs_pdflib=$(calc "$plicora / $pdflib")
  printf '  %-8s %9.2f %9.2f %9.2f   %6.2f %-6s   %6.2f %s\n' "$label" "$plicora" "$qpdf" \
    "$pdflib" "$vs_qpdf" "$(verdict "$vs_qpdf <= $goal")" "$vs_pdflib" "$(verdict "$vs_pdflib < 1")"
}

# The largest peak memory of a contestant's rounds, in MiB.
peak_of() { awk '$4 > m { m = $4 } END { print m / 1024 }' "$1"; }

# Prints the peak memory of each contestant (the largest of all rounds) and plicora's limit.
report_memory() {
  local out=$1 who peaks=()
  for who in plicora qpdf pdflib; do
    peaks+=("$(peak_of "$out-$who.times")")
  done
  printf '  %-8s %9.0f %9.0f %9.0f   plicora at most qpdf + 32 MiB: %s\n' "peak MiB" "${peaks[@]}" \
    "$(verdict "${peaks[0]} <= ${peaks[1]} + 32")"
}

# Times one layout on one input, the three contestants in turn, and prints its report; GOAL is
# the largest ratio of plicora's wall time to the rewrite's that meets the goal.
bench_case() {
  local layout=$1 input=$2 goal=$3 name
  name=$(basename "$input" .pdf)
  local out=$work/$name-$layout who argv
  set_command plicora "$layout" "$input" "$out-plicora.pdf"
  if ! "${argv[@]}" >/dev/null 2>"$work/error"; then
    printf '%s on %s: skipped: %s\n\n' "$layout" "$name" "$(head -n 1 "$work/error")"
    return
  fi
  for who in qpdf pdflib; do
    set_command $who "$layout" "$input" "$out-$who.pdf"
    "${argv[@]}" >/dev/null
  done
  for ((round = 0; round < rounds; round++)); do
    for who in plicora qpdf pdflib; do
      set_command $who "$layout" "$input" "$out-$who.pdf"
      measure "$out-$who.times" "${argv[@]}"
    done
  done
  printf '%s on %s (%.1f MB in, %.1f MB out)\n' "$layout" "$name" "$(file_mb "$input")" \
    "$(file_mb "$out-plicora.pdf")"
  printf '  %-8s %9s %9s %9s   %-13s   %s\n' "" plicora qpdf pdf-lib "/qpdf <= $goal" \
    "/pdf-lib < 1"
  report_line "wall s" 1 "$out" "$goal"
  report_line "CPU s" 2 "$out" "$goal"
  report_line "user s" 3 "$out" "$goal"
  report_memory "$out"
  echo
}

# The peak memory of a booklet of the large scanned book against the rewrite's, one run each.
bench_large() {
  local input=$data_dir/scanned-2000.pdf out=$work/large who argv
  for who in plicora qpdf; do
    set_command $who booklet "$input" "$out-$who.pdf"
    measure "$out-$who.times" "${argv[@]}"
    rm -f "$out-$who.pdf"
  done
  printf 'booklet on scanned-2000 (%.0f MB in), one run each\n' "$(file_mb "$input")"
  printf '  wall s   %9.2f %9.2f\n' "$(median_of "$out-plicora.times" 1)" \
    "$(median_of "$out-qpdf.times" 1)"
  printf '  peak MiB %9.0f %9.0f   plicora under 300 MiB: %s\n\n' \
    "$(peak_of "$out-plicora.times")" "$(peak_of "$out-qpdf.times")" \
    "$(verdict "$(peak_of "$out-plicora.times") < 300")"
}

echo "plicora-impose benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), medians of $rounds rounds"
echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "qpdf $(qpdf --version | head -n 1 | awk '{ print $3 }'), node $(node --version)," \
  "pdf-lib $(node -p "require('$reference/node_modules/pdf-lib/package.json').version")"
echo
bench_case booklet "$data_dir/text-1000.pdf" 0.6
bench_case booklet "$data_dir/mixed-2000.pdf" 0.6
bench_case nup "$data_dir/text-1000.pdf" 0.6
bench_case numbers "$data_dir/text-1000.pdf" 0.6
for layout in booklet nup crop; do
  bench_case $layout "$data_dir/scanned-200.pdf" 1.0
done
if [ -n "${BENCH_LARGE:-}" ]; then
  bench_large
fi

# The engine describing sheet faces for the preview: one face and every face.
if [ -x "$build_dir/bench/plicora-bench-describe" ]; then
  echo "Face descriptions (KeptSource::describe), load $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build_dir/bench/plicora-bench-describe" "$data_dir/text-500.pdf" "$data_dir/mixed-2000.pdf"
fi

# The local server's memory when ten 256 MiB PDFs arrive at once.
if [ -x "$build_dir/bench/plicora-bench-serve" ]; then
  echo "Local server (plicora --serve): ten concurrent 256 MiB uploads, load $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build_dir/bench/plicora-bench-serve" 10 256 || true
  echo
fi

# The preview in the desktop program, in its own window under Xvfb, when this build has it: opening
# INPUT, setting changes, a dragged slider, sheet moves, memory; for the manual also starts of the
# program with it on the command line.
bench_desktop() {
  [ -x "$build_dir/bench/plicora-bench-desktop" ] && command -v xvfb-run >/dev/null || return 0
  local input=$1
  shift
  echo "Desktop program: $input, booklet, load $(cut -d' ' -f1-3 /proc/loadavg)"
  xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build_dir/bench/plicora-bench-desktop" "$data_dir/$input.pdf" "$@" 2>/dev/null
  echo
}

# The same in the page served to Chromium by `plicora --serve`.
bench_browser() {
  [ -x "$build_dir/host/plicora" ] && [ -x /usr/bin/chromium ] || return 0
  echo "Page in Chromium (plicora --serve): $1, booklet, load $(cut -d' ' -f1-3 /proc/loadavg)"
  PLICORA_NODE_MODULES=${PLICORA_NODE_MODULES:-$build_dir/web/npm/node_modules} \
    node "$bench_dir/interactive.mjs" "$build_dir/host/plicora" "$data_dir/$1.pdf"
  echo
}

# The preview on the 500-page manual and the 2000-page input, in the window and in a browser in
# turn.
bench_desktop text-500 --starts 5
bench_browser text-500
bench_desktop mixed-2000
bench_browser mixed-2000
