#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and runs the shipped example
# with the installed programs, started through PATH from a directory outside
# both trees: the quick-start commands of docs/user-guide.md, exactly as the
# guide prints them. The installed programs must write the same container,
# DPM model and side files as the build tree's programs, and ompreview the same
# picture.
# Usage: tests/install/run_install_test.sh <build dir>   (the build must be complete)
set -euo pipefail
build=$(cd "${1:?usage: run_install_test.sh <build dir>}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

fail() {
  echo "install test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# Layout: the programs in bin/, exactly the seven command plug-ins in bin/plugins/.
for program in omedia omrf2dpm omdump ompreview; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program not installed"
done
expected_plugins="om_importbinary.so om_importmd5anim.so om_importmd5mesh.so om_importpsa.so om_importpsk.so om_normals.so om_tangentvectors.so"
installed_plugins=$(cd "$prefix/bin/plugins" && ls | sort | tr '\n' ' ' | sed 's/ $//')
[ "$installed_plugins" = "$expected_plugins" ] || fail "bin/plugins holds: $installed_plugins"

# The artist files of the example come from the build tree's example generator;
# the script is the installed copy.
work="$scratch/work"
mkdir -p "$work"
"$build/bin/om_make_example" "$work" >/dev/null
cp "$prefix/share/doc/orlume_media/examples/example.oms" "$work/example.oms"

# The guide's quick start: the indented lines between its markers.
quickstart=$(sed -n '/<!-- quickstart -->/,/<!-- \/quickstart -->/p' "$source_dir/docs/user-guide.md" |
  grep '^    ' | sed 's/^    //')
[ -n "$quickstart" ] || fail "no quick-start commands in docs/user-guide.md"
echo "== quick start with the installed programs, in $work"
(cd "$work" && env PATH="$prefix/bin:/usr/bin:/bin" bash -euo pipefail -c "$quickstart") > "$scratch/quickstart.log" ||
  { cat "$scratch/quickstart.log"; fail "quick start failed"; }
grep -q '^   --- Generate normals$' "$scratch/quickstart.log" || fail "omedia ran no plug-in"

# The same run with the build tree's programs gives the same files.
reference="$scratch/reference"
mkdir -p "$reference"
cp "$work/example.psk" "$work/example.psa" "$work/example.oms" "$reference/"
(cd "$reference" && "$build/bin/omedia" example.oms && "$build/bin/omrf2dpm" example.omdl example.dpm) >/dev/null
for file in example.omdl example.dpm example.qh example.qc; do
  cmp -s "$work/$file" "$reference/$file" || fail "$file differs from the build tree's"
done
[ -s "$work/example.png" ] || fail "the quick start drew no example.png"
"$build/bin/ompreview" "$reference/example.dpm" -o "$reference/example.png" --view three-quarter --size 640x480
cmp -s "$work/example.png" "$reference/example.png" || fail "example.png differs from the build tree's"
(cd "$work" && "$build/bin/omdump" example.dpm) > "$scratch/built_dpm.txt"
(cd "$work" && "$prefix/bin/omdump" example.dpm) > "$scratch/installed_dpm.txt"
cmp -s "$scratch/installed_dpm.txt" "$scratch/built_dpm.txt" || fail "omdump output of example.dpm differs from the build tree's"
"$prefix/bin/omdump" "$work/example.omdl" > "$scratch/installed.txt"
"$build/bin/omdump" "$work/example.omdl" > "$scratch/built.txt"
cmp -s "$scratch/installed.txt" "$scratch/built.txt" || fail "omdump output differs from the build tree's"
if command -v python3 >/dev/null; then
  "$prefix/bin/omdump" --json "$work/example.omdl" | python3 -m json.tool >/dev/null || fail "omdump --json is not JSON"
fi
echo "install test passed: $prefix"
