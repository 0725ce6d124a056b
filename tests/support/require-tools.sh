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

# require_gi TEST NAMESPACE:VERSION:PACKAGE...  Libraries that Debian's python3 must load through
# GObject introspection (Debian package python3-gi), each by its namespace and version.
require_gi() {
  local test=$1 missing=0 entry namespace version package
  shift
  if ! /usr/bin/python3 -c 'import gi' 2>/dev/null; then
    echo "$test cannot run: Debian's python3 has no GObject introspection (Debian package python3-gi; scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  for entry in "$@"; do
    IFS=: read -r namespace version package <<<"$entry"
    /usr/bin/python3 -c "import gi; gi.require_version('$namespace', '$version')" 2>/dev/null && continue
    echo "$test cannot run: $namespace $version is not installed (Debian package $package; scripts/install-deps.sh installs it)" >&2
    missing=1
  done
  [ "$missing" -eq 0 ] || exit 1
}
