#!/bin/sh
# Times the PSK import through omedia on synthetic models of 250,000 and
# 1,000,000 points (4 weights each, 128 bones, 2 faces per point, 8 materials)
# and prints whole-process wall time and peak memory for both, and the ratio.
#   bench/psk/run_psk_benchmark.sh <build dir> [point counts...]
# Needs omedia, the om_importpsk plug-in and om_make_bench_psk built in <build dir>.
set -eu
build=${1:?usage: run_psk_benchmark.sh <build dir> [point counts...]}
shift
sizes=${*:-"250000 1000000"}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

first_seconds=""
for points in $sizes; do
  "$bin/om_make_bench_psk" "$work/bench.psk" "$points"
  printf 'project "bench.omdl"\nimportpsk "bench.psk" name : "bench"\nfinish\n' > "$work/bench.txt"
  (cd "$work" && /usr/bin/time -v "$bin/omedia" bench.txt > omedia.log 2> time.log) || {
    echo "omedia failed for $points points:"; cat "$work/omedia.log" "$work/time.log"; exit 1; }
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.log")
  user=$(sed -n 's/.*User time (seconds): //p' "$work/time.log")
  system=$(sed -n 's/.*System time (seconds): //p' "$work/time.log")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.log")
  seconds=$(echo "$user $system" | awk '{ printf "%.2f", $1 + $2 }')
  psk_bytes=$(wc -c < "$work/bench.psk")
  out_bytes=$(wc -c < "$work/bench.omdl")
  echo "points=$points psk_bytes=$psk_bytes container_bytes=$out_bytes wall=$wall cpu_seconds=$seconds peak_rss_kb=$rss"
  if [ -z "$first_seconds" ]; then
    first_seconds=$seconds
    first_points=$points
  else
    echo "$first_points $first_seconds $points $seconds" |
      awk '{ if ($2 > 0) printf "cpu time ratio %.2f for %.1f times the points\n", $4 / $2, $3 / $1 }'
  fi
done
