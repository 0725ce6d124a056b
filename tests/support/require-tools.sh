# Sourced by the test scripts: a test whose tools are missing fails, naming the Debian package
# that brings each one, instead of passing without testing. `scripts/install-deps.sh` installs
# them all.
#
# require_tools TEST TOOL:PACKAGE...  A TOOL with a slash is a file that must be executable;
# otherwise it is looked up on PATH and in /usr/sbin.
require_tools() {
  local test=$1 missing=0 entry tool package
  shift
  for entry in "$@"; do
    tool=${entry%%:*}
    package=${entry#*:}
    if [[ $tool == */* ]]; then
      [ -x "$tool" ] && continue
    elif command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ]; then
      continue
    fi
    echo "$test cannot run: $tool is not installed (Debian package $package; scripts/install-deps.sh installs it)" >&2
    missing=1
  done
  [ "$missing" -eq 0 ] || exit 1
}
