#!/bin/sh
# Times the PSK import through omedia on synthetic models (4 weights per point,
# 128 bones, 2 faces per point, 8 materials), each size in the classic layout
# and in the extended one (32-bit wedge fields, FACE3200) side by side, and
# prints whole-process CPU time and peak memory, the extended/classic ratio
# per size and the classic ratio between the first and the last size.
#   bench/psk/run_psk_benchmark.sh <build dir> [point counts...]
# Needs omedia, the om_importpsk plug-in and om_make_bench_psk built in <build dir>.
set -eu
build=${1:?usage: run_psk_benchmark.sh <build dir> [point counts...]}
shift
sizes=${*:-"250000 1000000"}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run <points> <layout>: prints one result line and sets $seconds.
run() {
  "$bin/om_make_bench_psk" "$work/bench.psk" "$1" "$2"
  printf 'project "bench.omdl"\nimportpsk "bench.psk" name : "bench"\nfinish\n' > "$work/bench.txt"
  (cd "$work" && /usr/bin/time -v "$bin/omedia" bench.txt > omedia.log 2> time.log) || {
    echo "omedia failed for $1 points ($2):"; cat "$work/omedia.log" "$work/time.log"; exit 1; }
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.log")
  user=$(sed -n 's/.*User time (seconds): //p' "$work/time.log")
  system=$(sed -n 's/.*System time (seconds): //p' "$work/time.log")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.log")
  seconds=$(echo "$user $system" | awk '{ printf "%.2f", $1 + $2 }')
  psk_bytes=$(wc -c < "$work/bench.psk")
  out_bytes=$(wc -c < "$work/bench.omdl")
  sum=$(sha256sum "$work/bench.omdl" | cut -c1-16)
  echo "points=$1 layout=$2 psk_bytes=$psk_bytes container_bytes=$out_bytes container_sha256=$sum wall=$wall cpu_seconds=$seconds peak_rss_kb=$rss"
}

first_seconds=""
for points in $sizes; do
  run "$points" classic
  classic=$seconds
  run "$points" extended
  echo "$points $classic $seconds" |
    awk '{ if ($2 > 0) printf "points=%s extended/classic cpu time ratio %.2f\n", $1, $3 / $2 }'
  if [ -z "$first_seconds" ]; then
    first_seconds=$classic
    first_points=$points
  else
    echo "$first_points $first_seconds $points $classic" |
      awk '{ if ($2 > 0) printf "classic cpu time ratio %.2f for %.1f times the points\n", $4 / $2, $3 / $1 }'
  fi
done
