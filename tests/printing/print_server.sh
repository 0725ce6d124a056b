# A CUPS server of the test's own (sourced by session.sh): cupsd in the foreground with its
# configuration, spool, state and logs under $1, on a free loopback port, with one queue "sheet"
# whose device is a file, so that the server records every job with its attributes and keeps the
# PDF it received unchanged. CUPS_SERVER points at it.

print_server_dir=""
print_server_pid=""
relay_pid=""

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_print_server() {
  print_server_dir=$1
  local dir=$print_server_dir port
  port=$(free_port)
  mkdir -p "$dir/conf/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
  chmod 1777 "$dir/out" "$dir/spool/tmp"
  cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup root
CONF
  cat >"$dir/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel debug
Browsing No
DefaultAuthType None
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  export CUPS_SERVER="127.0.0.1:$port"
  cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  print_server_pid=$!
  for _ in $(seq 1 60); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    sleep 0.25
  done
  lpstat -r | grep -q 'is running' || return 1
  lpadmin -p sheet -E -v "file://$dir/out/received.pdf" -P "$PLICORA_PRINT_TESTS/sheet.ppd" \
    -o printer-error-policy=abort-job 2>/dev/null
  lpadmin -d sheet
}

# The queue refuses every job of the user who prints: the server answers the job with an error.
refuse_jobs() {
  lpadmin -p sheet -u "deny:$(id -un)"
}

# From here on the program reaches the server through a relay that ends the server as soon as a
# document starts to arrive (see vanishing_server.py).
lose_server_mid_job() {
  local relay port
  exec {relay}< <(exec python3 "$PLICORA_PRINT_TESTS/vanishing_server.py" "${CUPS_SERVER#*:}" \
    "$print_server_pid")
  relay_pid=$!
  read -r -u "$relay" port
  export CUPS_SERVER="127.0.0.1:$port"
}

stop_print_server() {
  if [ -n "$relay_pid" ]; then
    kill "$relay_pid" 2>/dev/null || true
    relay_pid=""
  fi
  if [ -n "$print_server_pid" ]; then
    kill "$print_server_pid" 2>/dev/null || true
    wait "$print_server_pid" 2>/dev/null || true
    print_server_pid=""
  fi
}

# A job's attributes as "name=value" lines from the server, by job id.
job_attributes() {
  ipptool -t -v -d job_id="$1" "ipp://$CUPS_SERVER/printers/sheet" \
    "$PLICORA_PRINT_TESTS/get-job-attributes.test" |
    sed -nE 's/^ +([A-Za-z-]+) \([^)]*\) = (.*)$/\1=\2/p'
}

# Waits until the job with this id has ended; prints its state (completed, aborted, ...).
wait_for_job() {
  local state=""
  for _ in $(seq 1 120); do
    state=$(job_attributes "$1" | sed -n 's/^job-state=//p')
    case $state in completed | aborted | canceled) break ;; esac
    sleep 0.25
  done
  echo "$state"
}
