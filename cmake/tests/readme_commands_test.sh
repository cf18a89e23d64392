#!/usr/bin/env bash
# The README's two commands (the lines CI runs) begin by installing what they
# need on Debian: checked with stand-ins for dpkg, id, sudo and apt-get that
# record what would run. Nothing is installed.
# Usage: readme_commands_test.sh <source tree>
set -euo pipefail
tree=${1:?usage: readme_commands_test.sh <source tree>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

readme_command() {
  awk -v marker="<!-- ci: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^    / { sub(/^    /, ""); print; exit }' "$tree/README.md"
}

mkdir "$scratch/bin"
cat > "$scratch/bin/dpkg" <<'STAND_IN'
#!/bin/sh
exit "$DPKG_STATUS"
STAND_IN
cat > "$scratch/bin/id" <<'STAND_IN'
#!/bin/sh
echo "$FAKE_UID"
STAND_IN
cat > "$scratch/bin/sudo" <<'STAND_IN'
#!/bin/sh
printf 'sudo ' >> "$LOG"
exec "$@"
STAND_IN
cat > "$scratch/bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "apt-get $*" >> "$LOG"
STAND_IN
chmod +x "$scratch/bin/"*

# check <marker> <packages> <build option>
check() {
  local command install packages
  command=$(readme_command "$1")
  [ -n "$command" ] || { fail "no command after <!-- ci: $1 -->"; return; }
  install=${command%% && cmake *}
  # Only an install step is run here, never the build.
  [ "$install" != "$command" ] || { fail "$1: no install step before cmake"; return; }
  case "$install" in
    *"apt-get install -y"*) ;;
    *) fail "$1: does not begin with apt-get install -y"; return ;;
  esac
  packages=$2
  for pkg in $packages; do
    grep -q "^.*$pkg" <<<"$install" || fail "$1: does not install $pkg"
  done
  case "$command" in *"$3"*) ;; *) fail "$1: cmake is not given $3" ;; esac

  # dpkg status, user id, what runs
  while IFS='|' read -r status uid expected; do
    : > "$scratch/log"
    DPKG_STATUS=$status FAKE_UID=$uid LOG="$scratch/log" PATH="$scratch/bin:$PATH" \
      bash -euo pipefail -c "$install" || fail "$1: the install step failed (dpkg $status, uid $uid)"
    actual=$(sed -e 's/  */ /g' "$scratch/log" | tr '\n' '|')
    expected=${expected//@/$packages}
    [ "$actual" = "$expected" ] || fail "$1 (dpkg $status, uid $uid): ran '$actual', expected '$expected'"
  done <<TABLE
0|1000|
1|0|apt-get update|apt-get install -y @|
1|1000|sudo apt-get update|sudo apt-get install -y @|
TABLE
}

check "main job" "g++ cmake ninja-build libpng-dev libstb-dev libsimdjson-dev libmeshoptimizer-dev" "-S . -B build -G Ninja &&"
check "tests" "g++ cmake ninja-build libpng-dev libstb-dev libsimdjson-dev libmeshoptimizer-dev libgtest-dev libgmock-dev" "-DOM_BUILD_TESTS=ON"

# CI installs everything both commands install.
ci_packages=" $(sed -n 's/^for pkg in \(.*\); do$/\1/p' "$tree/.ci/run") "
for pkg in g++ cmake ninja-build libpng-dev libstb-dev libsimdjson-dev libmeshoptimizer-dev libgtest-dev libgmock-dev; do
  case "$ci_packages" in *" $pkg "*) ;; *) fail ".ci/run does not install $pkg" ;; esac
done
[ "$failures" -eq 0 ] || exit 1
echo "README commands install what they need"
