#!/usr/bin/env bash
# PSA import benchmark: whole-process time and peak memory of omedia importing
# a synthetic PSA (128 bones, 10 animations) at two sizes and three compression
# levels. Usage: bench/psa/run_psa_bench.sh <build dir>
# The build dir must hold bin/omedia, its plug-ins and bin/om_bench_make_psa.
set -euo pipefail
build=$(cd "${1:?usage: run_psa_bench.sh <build dir>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '%-8s %-6s %10s %10s %12s\n' frames level "file MB" "seconds" "peak MB"
for frames in 1000 2000; do
  "$build/bin/om_bench_make_psa" anims.psa 128 10 "$frames"
  size=$(stat -c %s anims.psa)
  for level in none low high; do
    printf 'project "bench.omdl"\nimportpsa "anims.psa" compression : %s\nfinish\n' "$level" > bench.oms
    /usr/bin/time -f '%e %M' -o usage.txt "$build/bin/omedia" bench.oms > /dev/null
    read -r seconds peakKb < usage.txt
    awk -v f="$frames" -v l="$level" -v b="$size" -v s="$seconds" -v k="$peakKb" \
      'BEGIN { printf "%-8s %-6s %10.1f %10s %12.1f\n", f, l, b / 1048576, s, k / 1024 }'
  done
done
