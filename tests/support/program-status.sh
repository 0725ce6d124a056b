# The status lines the program logs ("plicora: status …") in "$log", for shell tests that drive
# the window. Source it after setting log; set program_pid to stop waiting when the program ends.

status_lines() { grep -a '^plicora: status ' "$log" | sed 's/^plicora: status //' || true; }

# Waits up to a minute for a status line after the first $2 lines that matches the extended
# pattern $1, and prints it (nothing when none came).
wait_for_status() {
  local line=""
  for _ in $(seq 1 120); do
    line=$(status_lines | tail -n +"$(($2 + 1))" | grep -E -m1 -- "$1" || true)
    [ -n "$line" ] && break
    if [ -n "${program_pid:-}" ] && ! kill -0 "$program_pid" 2>/dev/null; then
      fail "the program ended"
    fi
    sleep 0.5
  done
  echo "$line"
}
