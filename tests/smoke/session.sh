#!/usr/bin/env bash
# The smoke test inside its X server and session bus (started by run.sh).
set -euo pipefail

program=$PLICORA_SMOKE_PROGRAM
work=$PLICORA_SMOKE_WORK
log="$work/plicora.log"
shot="$work/screen.png"

fail() {
  echo "smoke test failed: $*"
  echo "---- program output ----"
  grep -v -e dbus-daemon -e portal -e '^$' "$log" | tail -40 || true
  exit 1
}

# A one-page PDF drawn by hand; qpdf writes it out with a correct cross-reference table.
printf '%s\n' '%PDF-1.4' \
  '1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj' \
  '2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj' \
  '3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >> endobj' \
  '4 0 obj << /Length 27 >> stream' '0 0 1 rg 72 72 468 648 re f' 'endstream endobj' \
  'trailer << /Size 5 /Root 1 0 R >>' '%%EOF' > "$work/drawn.pdf"
qpdf "$work/drawn.pdf" "$work/Smoke Test.pdf" 2>/dev/null || [ $? -eq 3 ]
# Six red pages, for the second start to hand over.
kids="" pages=""
for i in $(seq 0 5); do
  kids+="$((3 + i)) 0 R "
  pages+="$((3 + i)) 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R >> endobj"$'\n'
done
printf '%s\n' '%PDF-1.4' '1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj' \
  "2 0 obj << /Type /Pages /Kids [$kids] /Count 6 >> endobj" "$pages" \
  '9 0 obj << /Length 27 >> stream' '1 0 0 rg 72 72 468 648 re f' 'endstream endobj' \
  'trailer << /Size 10 /Root 1 0 R >>' '%%EOF' > "$work/red.pdf"
qpdf "$work/red.pdf" "$work/Second.pdf" 2>/dev/null || [ $? -eq 3 ]

# A PDF application of the test's own, the desktop's default for PDF files: it keeps a copy of
# each file it is asked to open. This computer has no print queue, so Print hands the file to it.
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$work/opened"
printf '#!/bin/sh\ncp "$1" "%s/opened/"\n' "$work" > "$work/pdf-application.sh"
chmod 755 "$work/pdf-application.sh"
printf '[Desktop Entry]\nType=Application\nName=PDF application\nExec=%s %%f\nMimeType=application/pdf;\n' \
  "$work/pdf-application.sh" > "$XDG_DATA_HOME/applications/pdf-application.desktop"
printf '[Default Applications]\napplication/pdf=pdf-application.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"

# The web process buffers its console output unless told to write it line by line.
stdbuf -oL "$program" "$work/Smoke Test.pdf" >"$log" 2>&1 &
first=$!
trap 'kill $first 2>/dev/null || true' EXIT

for _ in $(seq 1 360); do
  grep -q 'plicora: ready' "$log" && break
  kill -0 $first 2>/dev/null || fail "the program ended before the page was ready"
  sleep 0.5
done
grep -q 'plicora: ready' "$log" || fail "no ready line from the page"

# The windows titled Plicora, from the X server; GTK's tiny client leader window does not count.
plicora_windows() {
  xwininfo -root -tree | grep '"Plicora"' | grep -oE ' [0-9]{3,}x[0-9]{3,}\+-?[0-9]+\+-?[0-9]+' || true
}
geometry=$(plicora_windows | head -1)
[ -n "$geometry" ] || fail "no window titled Plicora"
read -r width height left top < <(echo "$geometry" | tr 'x+' '  ')
[ "$width" -eq 1280 ] && [ "$height" -eq 820 ] || fail "window is ${width}x${height}, not 1280x820"

# The most common colour of a region, as "R G B" in 0..255.
main_colour() {
  convert "$shot" -crop "$1" +repage -depth 8 -format %c histogram:info:- |
    sort -rn | head -1 | grep -oE '\( *[0-9]+, *[0-9]+, *[0-9]+' | tr -d '( ' | tr ',' ' '
}

# The share (0..1) of the preview's pixels that are the colour $1.
preview_share() {
  convert "$shot" -crop "$((width - 420))x$((height - 120))+$((left + 400))+$((top + 70))" +repage \
    -fuzz 12% -fill black +opaque "$1" -fill white -opaque "$1" -colorspace gray -format '%[fx:mean]' info:
}

# The page paints a little after it reports ready: look until the checks pass or time is up.
problem="no screenshot taken"
for _ in $(seq 1 60); do
  import -window root "$shot"
  colours=$(convert "$shot" -crop "${width}x${height}+${left}+${top}" +repage -format %k info:)
  read -r r g b < <(main_colour "${width}x36+${left}+$((top + 4))")
  sheet=$(preview_share '#0000ff')
  if [ "$colours" -lt 16 ]; then
    problem="the window is blank ($colours colours)"
  elif [ "$r" -lt 235 ] || [ "$g" -lt 235 ] || [ "$b" -lt 235 ]; then
    problem="the toolbar row is not light (main colour $r $g $b)"
  elif awk "BEGIN { exit !($sheet < 0.02) }"; then
    problem="the drawn page is not in the preview (blue share $sheet)"
  else
    problem=""
    break
  fi
  sleep 0.5
done
if [ -n "${PLICORA_SMOKE_SHOTS:-}" ]; then
  mkdir -p "$PLICORA_SMOKE_SHOTS" && cp "$shot" "$PLICORA_SMOKE_SHOTS/smoke.png"
fi
[ -z "$problem" ] || fail "$problem"

# shellcheck source=../support/program-status.sh
source "$(dirname "$0")/../support/program-status.sh"

# A second start hands its arguments to the running program and ends at once with status 0. The
# running window opens the handed-over file: the status counts its six pages, and the preview
# shows its red pages in place of the blue one.
before=$(status_lines | grep -c .) || true
timeout 30 "$program" "$work/Second.pdf" >"$work/second.log" 2>&1 || fail "second start: status $?"
windows=$(plicora_windows | grep -c .) || true
[ "$windows" -eq 1 ] || fail "the second start opened a window ($windows windows titled Plicora)"
status=$(wait_for_status "^6 pages" "$before")
[ "$status" = "6 pages → 4 sheet faces" ] ||
  fail "the window did not open the handed-over file (status \"$status\")"
for _ in $(seq 1 60); do
  import -window root "$shot"
  red=$(preview_share '#ff0000')
  blue=$(preview_share '#0000ff')
  awk "BEGIN { exit !($red >= 0.02 && $blue < 0.002) }" && break
  sleep 0.5
done
if [ -n "${PLICORA_SMOKE_SHOTS:-}" ]; then
  cp "$shot" "$PLICORA_SMOKE_SHOTS/handed-over.png"
fi
awk "BEGIN { exit !($red >= 0.02 && $blue < 0.002) }" ||
  fail "the preview does not show the handed-over file (red share $red, blue share $blue)"

# Ctrl+P on a computer without a print queue opens the output in the PDF application, and the
# status says how to print it there.
read -r centre_x centre_y < <(echo "$((left + width / 2)) $((top + height / 2))")
xdotool mousemove "$centre_x" "$centre_y"
before=$(status_lines | grep -c .) || true
xdotool key ctrl+p
status=$(wait_for_status "^(Opened |Sent to the system print dialog)" "$before")
expected="Opened Second-booklet.pdf in your PDF application: print it two-sided there, flipping on the short edge."
[ "$status" = "$expected" ] || fail "after Print the status reads \"$status\", not \"$expected\""
for _ in $(seq 1 20); do
  [ -f "$work/opened/Second-booklet.pdf" ] && break
  sleep 0.5
done
qpdf --check "$work/opened/Second-booklet.pdf" >/dev/null 2>&1 ||
  fail "the PDF application was not given Second-booklet.pdf"

# Ctrl+E, typed into the window, opens the save dialog of Export.
xdotool key ctrl+e
for _ in $(seq 1 40); do
  xwininfo -root -tree | grep -q '"Export PDF"' && break
  sleep 0.5
done
xwininfo -root -tree | grep -q '"Export PDF"' || fail "Ctrl+E opened no save dialog"

# Escape cancels the dialog; Ctrl+Q then ends the program, which leaves with status 0.
xdotool key Escape
for _ in $(seq 1 20); do
  xwininfo -root -tree | grep -q '"Export PDF"' || break
  sleep 0.5
done
xdotool key ctrl+q
for _ in $(seq 1 40); do
  kill -0 $first 2>/dev/null || break
  sleep 0.5
done
kill -0 $first 2>/dev/null && fail "Ctrl+Q left the program running"
wait $first || fail "the program ended with status $? after Ctrl+Q"
trap - EXIT

# The window's state was written to its file in the program's configuration folder.
state_file="$XDG_CONFIG_HOME/app.plicora.windows/.window-state.json"
saved=$(python3 -c 'import json, sys; main = json.load(open(sys.argv[1]))["main"]; print(main["width"], main["height"])' \
  "$state_file" 2>/dev/null) || fail "no readable window state in $state_file"
[ "$saved" = "1280 820" ] || fail "the window state file holds the size $saved, not 1280 820"
echo "smoke test passed in ${SECONDS} s: ready, drawn, light toolbar, sheet shown, second start handed over and shown, Print opened the PDF application, Ctrl+E asked where to export, Ctrl+Q quit, window state saved"
