#!/usr/bin/env bash
# Regression net: compiles and converts a fixed set of inputs and compares every
# output (container, DPM, .qc, .qh) with the SHA-256 sums in expected.sha256.
# Any change of these bytes must be deliberate: rerun with --update, review the
# diff of expected.sha256 and say why in the commit message.
# Usage: run_regression_net.sh <build dir> [--update]
set -euo pipefail
build=$(cd "${1:?usage: run_regression_net.sh <build dir> [--update]}" && pwd)
update=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../data" && pwd)
expected="$here/expected.sha256"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

omedia="$build/bin/omedia"
omrf2dpm="$build/bin/omrf2dpm"

# compile <case> <script text>: writes the script into the case folder and runs omedia there.
compile() {
  printf '%s\n' "$2" > "$work/$1/$1.oms"
  (cd "$work/$1" && "$omedia" "$1.oms" > omedia.log) || { cat "$work/$1/omedia.log"; echo "omedia failed for $1" >&2; exit 1; }
}
# convert <case> <container> <dpm>
convert() {
  (cd "$work/$1" && "$omrf2dpm" "$2" "$3") || { echo "omrf2dpm failed for $1" >&2; exit 1; }
}
new_case() { mkdir -p "$work/$1"; }

# 1. The shipped example as the README runs it: PSK + normals + PSA.
new_case example
"$build/bin/om_make_example" "$work/example"
cp "$here/../../examples/example.oms" "$work/example/example.oms"
(cd "$work/example" && "$omedia" example.oms > omedia.log)
convert example example.omdl example.dpm

# 2. The example's artist files with compressed normals, tangent frames and a named
#    animation import: every generator and option path that changes bytes.
new_case example_options
cp "$work/example/example.psk" "$work/example/example.psa" "$work/example_options/"
compile example_options 'project "options.omdl"
importpsk "example.psk" name : "hero"
normals name : "hero" compression : high
tangentvectors name : "hero" compression : low
importpsa "example.psa" name : "hero"
finish'
convert example_options options.omdl hero.dpm

# 3. MD5 mesh and animation with uncompressed normals and tangent frames.
new_case md5
cp "$data/omdump/hero.md5mesh" "$data/omdump/hero.md5anim" "$work/md5/"
compile md5 'project "hero.omdl"
importmd5mesh "hero.md5mesh" name : "hero"
normals name : "hero"
tangentvectors name : "hero"
importmd5anim "hero.md5anim" "walk" name : "hero"
finish'
convert md5 hero.omdl hero.dpm

# 4. The omdump fixture: MD5 with compressed normals and high-compressed tangents.
new_case md5_compressed
cp "$data/omdump/hero.md5mesh" "$data/omdump/hero.md5anim" "$data/omdump/hero.oms" "$work/md5_compressed/"
(cd "$work/md5_compressed" && "$omedia" hero.oms > omedia.log)
convert md5_compressed hero.omdl hero.dpm

# 5. Binary resource descriptions replayed into containers.
new_case binary
for bin in "$data"/importbinary/odd_trees/*.bin; do
  name=$(basename "$bin" .bin)
  cp "$bin" "$work/binary/"
  printf 'project "%s.omdl"\nimportbinary "%s.bin"\nfinish\n' "$name" "$name" > "$work/binary/$name.oms"
  (cd "$work/binary" && "$omedia" "$name.oms" > "$name.log") || { cat "$work/binary/$name.log"; exit 1; }
done

# 6. A classic PSK with every classic chunk holding records: unsorted weights
#    with shared and distinct lists, a bone without weights, a wedge shared by
#    two materials and a material without faces.
new_case psk_classic
cp "$data/fuzz/importpsk/handworked.psk" "$work/psk_classic/"
compile psk_classic 'project "handworked.omdl"
importpsk "handworked.psk" name : "hand"
normals name : "hand"
finish'
convert psk_classic handworked.omdl hand.dpm

# Sums of every output, in a stable order.
actual="$work/actual.sha256"
(cd "$work" && find . -type f \( -name '*.omdl' -o -name '*.dpm' -o -name '*.qc' -o -name '*.qh' \) \
   | LC_ALL=C sort | xargs sha256sum) > "$actual"

if [ "$update" = "--update" ]; then
  cp "$actual" "$expected"
  echo "updated $expected"
  exit 0
fi
if diff -u "$expected" "$actual"; then
  echo "regression net: $(wc -l < "$actual") outputs match"
else
  echo "regression net: outputs differ from expected.sha256 (see the diff above)" >&2
  exit 1
fi
