#!/bin/bash
# The program starts itself again once, with its arguments, asking glibc's heap for huge pages;
# a tunable the user set is left as it is, with no second start.
#   huge_heap_pages.sh PLICORA
set -u
program=$1
fail() {
  echo "huge_heap_pages: $*" >&2
  exit 1
}

# Starts `plicora --serve` with the environment given, waits for its address, and prints the
# environment its running program was started with, one variable a line.
started_environment() {
  local output pid address=""
  output=$(mktemp)
  env "$@" "$program" --serve --port 0 >"$output" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$output")
    [[ -n $address ]] && break
    sleep 0.1
  done
  [[ -n $address ]] && tr '\0' '\n' <"/proc/$pid/environ"
  kill "$pid"
  wait "$pid" 2>/dev/null
  rm -f "$output"
  [[ -n $address ]] || fail "plicora --serve printed no address"
}

environment=$(started_environment -u GLIBC_TUNABLES) || exit 1
grep -qx 'GLIBC_TUNABLES=glibc.malloc.hugetlb=1' <<<"$environment" ||
  fail "the program was not started again with huge heap pages"

environment=$(started_environment GLIBC_TUNABLES=glibc.malloc.check=0) || exit 1
grep -qx 'GLIBC_TUNABLES=glibc.malloc.check=0' <<<"$environment" ||
  fail "the user's tunables were changed"
grep -q '^PLICORA_HEAP_PAGES_SET=' <<<"$environment" && fail "the program was started again"
exit 0
