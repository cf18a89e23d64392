#!/usr/bin/env bash
# Compiler benchmark: runs omedia with the benchfill plug-in at two sizes (the
# second twice the first) and prints whole-process time and peak memory.
# Interning and data appends should scale linearly: doubling the work should
# about double the time.
#   bench/compiler/run_benchmark.sh [build dir]   (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
omedia="$build/bin/omedia"
[ -x "$omedia" ] && [ -f "$build/bin/plugins/om_benchfill.so" ] || {
  echo "build omedia and om_benchfill first (cmake --build $build)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-10s %-12s %10s %14s %12s\n' strings bytes seconds "peak KiB" "file bytes"
for scale in 1 2; do
  strings=$((500000 * scale))
  bytes=$((50000000 * scale))
  printf 'project "bench.omdl"\nbenchfill %d %d\nfinish\n' "$strings" "$bytes" >"$work/bench.oms"
  if [ -x /usr/bin/time ]; then
    (cd "$work" && /usr/bin/time -o "$work/time.txt" -f '%e %M' "$omedia" bench.oms >/dev/null)
    read -r seconds peak <"$work/time.txt"
  else
    start=$(date +%s.%N)
    (cd "$work" && "$omedia" bench.oms >/dev/null)
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
    peak="n/a"
  fi
  printf '%-10s %-12s %10s %14s %12s\n' "$strings" "$bytes" "$seconds" "$peak" "$(stat -c %s "$work/bench.omdl")"
done
