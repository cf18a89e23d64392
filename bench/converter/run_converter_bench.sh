#!/usr/bin/env bash
# Converter benchmark: whole-process time and peak memory of omrf2dpm on a
# synthetic model (100,000 points with 4 weights each, 64 bones) at 1,000 and
# 2,000 animation frames. Usage: bench/converter/run_converter_bench.sh <build dir>
# The build dir must hold bin/omrf2dpm and bin/om_bench_make_model_container.
set -euo pipefail
build=$(cd "${1:?usage: run_converter_bench.sh <build dir>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '%-8s %12s %12s %10s %10s %12s\n' frames "input MB" "DPM MB" seconds "user s" "peak MB"
for frames in 1000 2000; do
  "$build/bin/om_bench_make_model_container" bench.omdl 100000 64 "$frames"
  /usr/bin/time -f '%e %U %M' -o usage.txt "$build/bin/omrf2dpm" bench.omdl bench.dpm
  read -r seconds user peakKb < usage.txt
  awk -v f="$frames" -v i="$(stat -c %s bench.omdl)" -v d="$(stat -c %s bench.dpm)" -v s="$seconds" -v u="$user" \
    -v k="$peakKb" 'BEGIN { printf "%-8s %12.1f %12.1f %10s %10s %12.1f\n", f, i / 1048576, d / 1048576, s, u, k / 1024 }'
done
