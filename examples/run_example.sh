#!/usr/bin/env bash
# Runs the shipped example from artist files to a DPM model:
#   1. om_make_example writes the artist files example.psk and example.psa;
#   2. omedia compiles example.oms into example.omdl;
#   3. omrf2dpm converts it into example.dpm, example.qh and example.qc;
#   4. ompreview draws the model's frames into example.png;
# then prints what the DPM model holds (omdump) and the files written.
# Usage: examples/run_example.sh <build dir>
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

"$build/bin/ompreview" example.dpm -o example.png --view three-quarter

echo
echo "Example converted in $work"
echo
"$build/bin/omdump" example.dpm
echo
for file in example.psk example.psa example.omdl example.dpm example.qh example.qc example.png; do
  printf '  %-13s %8d bytes\n' "$file" "$(stat -c %s "$file")"
done
echo "Picture of the model's frames: $work/example.png"
