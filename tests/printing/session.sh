#!/usr/bin/env bash
# The print test inside its X server and session bus (started by run.sh): one start of the
# program per case, the layout chosen with the page's controls found by name (controls.py), Print
# pressed with Ctrl+P and the print dialog's Print button pressed once it can print; then the
# server's record of the job and the PDF the printer received, or, for a job that the server
# refuses or loses, the failure on the status bar.
set -euo pipefail

program=$PLICORA_PRINT_PROGRAM
work=$PLICORA_PRINT_WORK
tests=$PLICORA_PRINT_TESTS
log="$work/plicora.log"
# shellcheck source=print_server.sh
source "$tests/print_server.sh"

program_pid=""
fail() {
  echo "print test failed: $*"
  echo "---- program output ----"
  grep -v -e dbus-daemon -e portal -e '^$' "$log" | tail -30 || true
  echo "---- print server log ----"
  grep -E '^(E|W) ' "$print_server_dir/log/error_log" | tail -10 || true
  exit 1
}
finish() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  stop_print_server
}
trap finish EXIT

# Eight letter pages, each with a box of its own colour and place, so that pixels tell them apart.
python3 - "$work/drawn.pdf" <<'PY'
import sys
objects = ["<< /Type /Catalog /Pages 2 0 R >>",
           "<< /Type /Pages /Kids [%s] /Count 8 >>" % " ".join("%d 0 R" % (3 + 2 * i) for i in range(8))]
for i in range(8):
    content = "%.1f %.1f %.2f rg %d %d 150 120 re f" % (i % 3 / 2, i // 3 % 3 / 2, 1 - i / 8, 50 + 50 * i, 80 + 70 * i)
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R >>" % (4 + 2 * i))
    objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
pdf = "%PDF-1.4\n"
for number, body in enumerate(objects, 1):
    pdf += "%d 0 obj\n%s\nendobj\n" % (number, body)
pdf += "trailer << /Size %d /Root 1 0 R >>\n%%%%EOF\n" % (len(objects) + 1)
open(sys.argv[1], "w").write(pdf)
PY
qpdf "$work/drawn.pdf" "$work/Leaflet.pdf" 2>/dev/null || [ $? -eq 3 ]

start_print_server "$work/cups" || fail "the print server did not start"

# shellcheck source=../support/program-status.sh
source "$tests/../support/program-status.sh"

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true; }

wait_for_window() {
  local id=""
  for _ in $(seq 1 60); do
    id=$(window_named "$1")
    [ -n "$id" ] && break
    sleep 0.5
  done
  [ -n "$id" ] || fail "no window titled $1"
  echo "$id"
}

# Keys typed into the page with the pointer over the window (no window manager: focus follows it).
type_keys() {
  local window
  window=$(window_named Plicora)
  xdotool mousemove --window "$window" 700 400
  xdotool windowfocus "$window"
  [ $# -eq 0 ] || xdotool key --delay 100 "$@"
}

start_program() {
  : >"$log"
  stdbuf -oL "$program" "$work/Leaflet.pdf" >"$log" 2>&1 &
  program_pid=$!
  for _ in $(seq 1 240); do
    grep -q 'plicora: ready' "$log" && break
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the page was ready"
    sleep 0.5
  done
  grep -q 'plicora: ready' "$log" || fail "no ready line from the page"
}

stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# The page's controls and the print dialog by their accessible names, with Debian's python3, which
# has the accessibility bus's bindings.
controls() { /usr/bin/python3 "$tests/controls.py" "$@" || fail "controls.py $*"; }

# Sets the page's controls by steps separated by ";": "tick:NAME", "choose:LIST:ITEM" or
# "fill:FIELD:TEXT", which types TEXT over the field's value and leaves it.
set_controls() {
  local step steps action name value
  IFS=';' read -r -a steps <<<"$1"
  for step in "${steps[@]}"; do
    IFS=':' read -r action name value <<<"$step"
    case $action in
      tick) controls tick "$name" ;;
      choose) controls choose "$name" "$value" ;;
      fill)
        controls focus "$name"
        type_keys ctrl+a
        xdotool type --delay 20 "$value"
        xdotool key Tab
        ;;
      *) fail "no such step: $step" ;;
    esac
  done
}

# Ctrl+P, then Print in the print dialog.
print_with_dialog() {
  type_keys ctrl+p
  controls print
}

last_job_id() { lpstat -W all -o sheet 2>/dev/null | awk '{ sub(/.*-/, "", $1); print $1 }' | sort -n | tail -1; }

# Ctrl+E and the save dialog given a full path.
export_to() {
  local before
  before=$(status_lines | grep -c . || true)
  type_keys ctrl+e
  local dialog
  dialog=$(wait_for_window "Export PDF")
  xdotool windowfocus "$dialog" key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  [ -n "$(wait_for_status ^Exported "$before")" ] || fail "Export wrote nothing to $1"
}

# Same page count, same sheet sizes and the same pixels on every sheet. Print and Export each make
# their own file, whose moment of creation and size in bytes may differ.
sheet_sizes() { pdfinfo -f 1 -l 99 "$1" | grep '^Page.* size:'; }
same_pdf() {
  [ "$(qpdf --show-npages "$1")" = "$(qpdf --show-npages "$2")" ] || return 1
  [ "$(sheet_sizes "$1")" = "$(sheet_sizes "$2")" ] || return 1
  rm -rf "$work/pixels" && mkdir -p "$work/pixels/a" "$work/pixels/b"
  pdftoppm -r 30 "$1" "$work/pixels/a/sheet"
  pdftoppm -r 30 "$2" "$work/pixels/b/sheet"
  diff -r "$work/pixels/a" "$work/pixels/b" >/dev/null
}

# The four print cases: the page's controls set from the window's defaults, the status after
# printing, and what the server must record. The booklet's sheet is letter on its side.
one_sided="Print one-sided: the fronts come first; then turn the printed stack over, put it back in the tray and print the backs."
cases=(
  "booklet on letter|booklet||Choose two-sided, flip on short edge.|two-sided-short-edge|DuplexTumble|Letter|landscape"
  "booklet, flipped backs|booklet|tick:Flip backs upside-down|Choose two-sided, flip on long edge.|two-sided-long-edge|DuplexNoTumble|Letter|landscape"
  "booklet, manual duplex|booklet|tick:Manual duplex order|$one_sided|one-sided|None|Letter|landscape"
  "N-up 2 x 2|2x2|choose:Format:N-up grid;fill:Rows:2||one-sided|None|Letter|portrait"
)
printf '%-24s %-22s %-16s %-8s %-12s %-12s %s\n' case sides Duplex PageSize orientation \
  print-scaling "printed = exported"
printed=0
for row in "${cases[@]}"; do
  IFS='|' read -r what suffix steps advice sides duplex paper orientation <<<"$row"
  start_program
  set_controls "$steps"
  before=$(status_lines | grep -c . || true)
  print_with_dialog
  status=$(wait_for_status "^Sent to the system print dialog\." "$before")
  expected="Sent to the system print dialog.${advice:+ $advice}"
  [ "$status" = "$expected" ] || fail "$what: the status reads \"$status\", not \"$expected\""

  job=$(last_job_id)
  [ "$(wait_for_job "$job")" = completed ] || fail "$what: job $job did not complete"
  attributes=$(job_attributes "$job")
  value() { echo "$attributes" | sed -n "s/^$1=//p"; }
  [ "$(value job-name)" = "Leaflet-$suffix.pdf" ] || fail "$what: job named $(value job-name)"
  [ "$(value sides)" = "$sides" ] || fail "$what: sides $(value sides), not $sides"
  [ "$(value Duplex)" = "$duplex" ] || fail "$what: Duplex $(value Duplex), not $duplex"
  [ "$(value PageSize)" = "$paper" ] || fail "$what: PageSize $(value PageSize), not $paper"
  [ "$(value orientation-requested)" = "$orientation" ] ||
    fail "$what: orientation-requested $(value orientation-requested), not $orientation"
  [ "$(value print-scaling)" = none ] || fail "$what: print-scaling $(value print-scaling)"
  [ -z "$(value fit-to-page)" ] || fail "$what: fit-to-page $(value fit-to-page) was asked for"
  cp "$print_server_dir/out/received.pdf" "$work/received.pdf"

  exported="$work/exported-$((++printed)).pdf"
  export_to "$exported"
  same_pdf "$work/received.pdf" "$exported" ||
    fail "$what: the printer received other sheets than Export wrote"
  printf '%-24s %-22s %-16s %-8s %-12s %-12s %s\n' "$what" "$(value sides)" "$(value Duplex)" \
    "$(value PageSize)" "$(value orientation-requested)" "$(value print-scaling)" yes
  stop_program
done

# The failing cases, each from a queue that takes every job: how the server fails the job, and
# the status that Print must end in. The window must still answer afterwards: Export writes the
# output. The server is lost last.
failures=(
  "refused job|refuse_jobs|Print failed: the print server refused the job"
  "server lost mid-job|lose_server_mid_job|Print failed: Too many failed attempts"
)
printf '\n%-24s %s\n' case status
for row in "${failures[@]}"; do
  IFS='|' read -r what prepare expected <<<"$row"
  lpadmin -p sheet -u allow:all
  $prepare
  start_program
  before=$(status_lines | grep -c . || true)
  print_with_dialog
  status=$(wait_for_status "^(Sent to the system print dialog\.|Print failed: )" "$before")
  [ "$status" = "$expected" ] || fail "$what: the status reads \"$status\", not \"$expected\""
  export_to "$work/exported-$((++printed)).pdf"
  printf '%-24s %s\n' "$what" "$status"
  stop_program
done

echo "print test passed in ${SECONDS} s"
