#!/usr/bin/env bash
# ompreview benchmark: whole-process time and peak memory of drawing the
# default 16-tile 1024x1024 contact sheet of a synthetic model (100,000
# vertices with 4 influences each, 64 bones) with 100 and 1,000 frames; the
# model is written by the converter benchmark's generator and omrf2dpm.
# Usage: bench/preview/run_preview_bench.sh <build dir>
# The build dir must hold bin/ompreview, bin/omrf2dpm, bin/omdump and
# bin/om_bench_make_model_container.
set -euo pipefail
build=$(cd "${1:?usage: run_preview_bench.sh <build dir>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '%-8s %10s %10s %12s %10s %10s %12s\n' frames vertices tiles "DPM MB" seconds "user s" "peak MB"
for frames in 100 1000; do
  "$build/bin/om_bench_make_model_container" bench.omdl 100000 64 "$frames" >/dev/null
  "$build/bin/omrf2dpm" bench.omdl bench.dpm
  vertices=$("$build/bin/omdump" --json bench.dpm | sed -n 's/.*"vertices": \([0-9]*\),.*/\1/p' | paste -sd+ | bc)
  /usr/bin/time -f '%e %U %M' -o usage.txt "$build/bin/ompreview" bench.dpm -o bench.png --size 1024x1024
  read -r seconds user peakKb < usage.txt
  awk -v f="$frames" -v v="$vertices" -v d="$(stat -c %s bench.dpm)" -v s="$seconds" -v u="$user" -v k="$peakKb" \
    'BEGIN { printf "%-8s %10s %10s %12.1f %10s %10s %12.1f\n", f, v, 16, d / 1048576, s, u, k / 1024 }'
done
