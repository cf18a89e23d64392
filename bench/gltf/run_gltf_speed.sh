#!/usr/bin/env bash
# Import speed of the synthetic tube as .glb against the same tube as MD5
# text: whole omedia runs, each writing its container, timed side by side in
# one run (MD5 and glTF alternating, round after round) and reported as the
# median wall time and peak memory per side, with the ratio MD5 / glTF.
#
#   MD5   importmd5mesh "model.md5mesh" + importmd5anim "model.md5anim" "wave"
#   glTF  importgltf "model.glb" rate : 24
#
# Sizes as bench/md5: full (100,000 vertices, 199,800 triangles, 64 joints,
# 4 weights per vertex, 1,000 frames) and half (half the vertices and
# frames). The glTF import should be at least twice as fast; the last column
# says whether it is. Nothing here is a test: timings depend on the machine
# and its load, which is printed with them.
#
# Usage: bench/gltf/run_gltf_speed.sh <build dir> [--rounds N] [--quick]
#   --rounds  MD5 glTF pairs per size (default 5)
#   --quick   half size only
# The build dir must hold bin/omedia with the importmd5mesh, importmd5anim
# and importgltf plug-ins, bin/om_bench_make_md5 and bin/om_bench_make_gltf.
set -euo pipefail
build=$(cd "${1:?usage: run_gltf_speed.sh <build dir> [--rounds N] [--quick]}" && pwd)
shift
rounds=5
sizes="half full"
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --quick) sizes=half; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
bin=$build/bin
for program in omedia om_bench_make_md5 om_bench_make_gltf plugins/om_importmd5mesh.so plugins/om_importmd5anim.so \
  plugins/om_importgltf.so; do
  [ -e "$bin/$program" ] || { echo "missing $bin/$program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

declare -A rings=([half]=500 [full]=1000)
declare -A frames=([half]=500 [full]=1000)
for size in $sizes; do
  mkdir -p "$size/md5" "$size/gltf"
  "$bin/om_bench_make_md5" "$size/md5/model" "${rings[$size]}" 100 64 "${frames[$size]}"
  "$bin/om_bench_make_gltf" "$size/gltf/model.glb" "${rings[$size]}" 100 64 "${frames[$size]}"
  { echo 'project "model.omdl"'
    echo 'importmd5mesh "model.md5mesh" name : "model"'
    echo 'importmd5anim "model.md5anim" "wave" name : "model"'
    echo 'finish'; } > "$size/md5/import.oms"
  { echo 'project "model.omdl"'
    echo 'importgltf "model.glb" name : "model" rate : 24'
    echo 'finish'; } > "$size/gltf/import.oms"
  echo "$size size: $(( $(stat -c %s "$size/md5/model.md5mesh") + $(stat -c %s "$size/md5/model.md5anim") )) bytes" \
       "of MD5 text, $(stat -c %s "$size/gltf/model.glb") bytes of .glb"
done

# timed <file> <program> <args...>: runs in the current folder, appends
# "<wall seconds> <peak MB>" to <file>; the container must be written.
timed() {
  local file=$1
  shift
  local start end
  rm -f model.omdl
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/peak.txt" "$@" > "$work/output.txt" 2>&1 || { cat "$work/output.txt"; exit 1; }
  end=$(date +%s%N)
  [ -s model.omdl ] || { echo "no container written by $*" >&2; cat "$work/output.txt"; exit 1; }
  awk -v s="$start" -v e="$end" -v k="$(tail -1 "$work/peak.txt")" \
    'BEGIN { printf "%.4f %.1f\n", (e - s) / 1e9, k / 1024 }' >> "$file"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
results=$work/results
mkdir -p "$results"
for round in $(seq "$rounds"); do
  for size in $sizes; do
    (cd "$size/md5" && timed "$results/$size-md5" "$bin/omedia" import.oms)
    (cd "$size/gltf" && timed "$results/$size-gltf" "$bin/omedia" import.oms)
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# median <file> <column>
median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-22s %10s %10s %9s %11s %11s  %s\n' "median of $rounds rounds" "MD5 s" "glTF s" "MD5/glTF" "MD5 peak MB" \
  "glTF peak MB" "at least 2x"
for size in $sizes; do
  a=$(median "$results/$size-md5" 1)
  b=$(median "$results/$size-gltf" 1)
  awk -v l="omedia, $size size" -v a="$a" -v b="$b" -v ma="$(median "$results/$size-md5" 2)" \
    -v mb="$(median "$results/$size-gltf" 2)" \
    'BEGIN { printf "%-22s %10.3f %10.3f %8.2fx %11.1f %11.1f  %s\n", l, a, b, a / b, ma, mb, (a >= 2 * b) ? "yes" : "NO" }'
done
