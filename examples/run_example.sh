#!/usr/bin/env bash
# Runs the shipped example from artist files to a DPM model:
#   1. om_make_example writes the artist files example.psk and example.psa;
#   2. omedia compiles example.oms into example.omdl;
#   3. omrf2dpm converts it into example.dpm, example.qh and example.qc;
# then prints a short summary. Usage: examples/run_example.sh <build dir>
# Everything is written to <build dir>/example/.
set -euo pipefail
build=$(cd "${1:?usage: run_example.sh <build dir>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work="$build/example"
mkdir -p "$work"
cp "$here/example.oms" "$work/example.oms"
cd "$work"

"$build/bin/om_make_example" .
"$build/bin/omedia" example.oms
"$build/bin/omrf2dpm" example.omdl example.dpm

# DPM header words (big-endian): bones at byte 56, meshes at 60, frames at 64.
header_word() { od -An -tu4 --endian=big -j "$1" -N 4 example.dpm | tr -d ' '; }
echo
echo "Example converted in $work"
echo "  bones:  $(header_word 56)"
echo "  meshes: $(header_word 60)"
frames=$(header_word 64)
echo "  frames: $frames (the reference pose and $((frames - 1)) animation frames)"
for file in example.psk example.psa example.omdl example.dpm example.qh example.qc; do
  printf '  %-13s %8d bytes\n' "$file" "$(stat -c %s "$file")"
done
