#!/usr/bin/env bash
# Before/after benchmark of the converter's frame pass and the MD5 number
# reading: builds the baseline (by default the commit before the threaded
# frame pass) from a git worktree in its own folder, then times baseline (A)
# and the given build (B) side by side in one run, alternating A B A B, and
# prints the median wall times and the ratios A / B. Every output of A and B
# is compared byte for byte; a difference stops the run.
#
# Measured, on the synthetic MD5 model of bench/md5 (full size: 100,000
# vertices, 64 joints, 1,000 frames; half: half the vertices and frames;
# double: twice both):
#   omedia, MD5 stage  importmd5mesh and importmd5anim alone, half and full size
#   omrf2dpm           the whole pipeline's container, half, full and double
#                      size, default threads and --threads 1 (the baseline
#                      has one thread only)
# Per size it also prints the time per unit of work (MD5 text bytes for
# omedia, vertices x frames for omrf2dpm), which stays flat when the time
# grows linearly with the work. Nothing here is a test: timings depend on the
# machine and its load, which is printed with them.
#
# Usage: bench/speed/run_speed_bench.sh <build dir> [--baseline <commit>] [--rounds N] [--quick]
#   --baseline  the commit to compare with (default: 14:47 main, d59494a)
#   --rounds    A B pairs per measurement (default 3)
#   --quick     leave out the double size
# The baseline worktree and build stay in <build dir>/speed-baseline/ and are
# reused by later runs.
set -euo pipefail
build=$(cd "${1:?usage: run_speed_bench.sh <build dir> [--baseline <commit>] [--rounds N] [--quick]}" && pwd)
shift
baseline_rev=d59494ad5a726d10ff685a4828d93273551dcd0d
rounds=3
quick=
while [ $# -gt 0 ]; do
  case "$1" in
    --baseline) baseline_rev=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
new_bin=$build/bin

# ---- The baseline: a worktree of the commit, built in its own folder.
base_dir=$build/speed-baseline
base_src=$base_dir/src
base_build=$base_dir/build
if [ ! -d "$base_src" ]; then
  mkdir -p "$base_dir"
  git -C "$source_dir" worktree add --detach "$base_src" "$baseline_rev" >/dev/null
fi
if [ "$(git -C "$base_src" rev-parse HEAD)" != "$(git -C "$source_dir" rev-parse "$baseline_rev")" ]; then
  git -C "$base_src" checkout --detach "$baseline_rev" >/dev/null 2>&1
fi
echo "baseline: $(git -C "$base_src" log --format='%h %s' -1)"
echo "new:      $(git -C "$source_dir" log --format='%h %s' -1)$(git -C "$source_dir" diff --quiet HEAD || echo ' (with uncommitted changes)')"
cmake -S "$base_src" -B "$base_build" -G Ninja -DOM_BUILD_TESTS=OFF >/dev/null
cmake --build "$base_build" --target omedia omrf2dpm om_importmd5mesh om_importmd5anim om_normals \
  om_tangentvectors >/dev/null
base_bin=$base_build/bin
for program in omedia omrf2dpm om_bench_make_md5; do
  [ -x "$new_bin/$program" ] || { echo "missing $new_bin/$program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# ---- Inputs, made once and shared by A and B.
sizes="half full"
[ -n "$quick" ] || sizes="$sizes double"
declare -A rings=([half]=500 [full]=1000 [double]=2000)
declare -A frames=([half]=500 [full]=1000 [double]=2000)
for size in $sizes; do
  mkdir -p "$size/A" "$size/B"
  "$new_bin/om_bench_make_md5" "$size/model" "${rings[$size]}" 100 64 "${frames[$size]}"
  for side in A B; do
    cp "$size/model.md5mesh" "$size/model.md5anim" "$size/$side/"
    { echo 'project "stage.omdl"'
      echo 'importmd5mesh "model.md5mesh" name : "model"'
      echo 'importmd5anim "model.md5anim" "wave" name : "model"'
      echo 'finish'; } > "$size/$side/stage.oms"
    { echo 'project "model.omdl"'
      echo 'importmd5mesh "model.md5mesh" name : "model"'
      echo 'normals name : "model"'
      echo 'tangentvectors name : "model"'
      echo 'importmd5anim "model.md5anim" "wave" name : "model"'
      echo 'finish'; } > "$size/$side/pipeline.oms"
  done
done

# timed <file> <program> <args...>: runs in the current folder, appends
# "<wall seconds> <peak MB>" to <file>.
timed() {
  local file=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/peak.txt" "$@" > "$work/output.txt" 2>&1 || { cat "$work/output.txt"; exit 1; }
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v k="$(tail -1 "$work/peak.txt")" \
    'BEGIN { printf "%.4f %.1f\n", (e - s) / 1e9, k / 1024 }' >> "$file"
}

# same <a> <b>: the two files must be byte-identical.
same() {
  cmp -s "$1" "$2" || { echo "OUTPUTS DIFFER: $1 $2" >&2; exit 1; }
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

# ---- The whole pipeline once per side (its container is the converter's input).
for size in $sizes; do
  (cd "$size/A" && "$base_bin/omedia" pipeline.oms > /dev/null)
  (cd "$size/B" && "$new_bin/omedia" pipeline.oms > /dev/null)
  same "$size/A/model.omdl" "$size/B/model.omdl"
done

# ---- A B A B.
results=$work/results
mkdir -p "$results"
for round in $(seq "$rounds"); do
  for size in $sizes; do
    if [ "$size" != double ]; then
      (cd "$size/A" && timed "$results/omedia-$size-A" "$base_bin/omedia" stage.oms)
      (cd "$size/B" && timed "$results/omedia-$size-B" "$new_bin/omedia" stage.oms)
      same "$size/A/stage.omdl" "$size/B/stage.omdl"
    fi
    (cd "$size/A" && timed "$results/convert-$size-A" "$base_bin/omrf2dpm" model.omdl a.dpm)
    (cd "$size/B" && timed "$results/convert-$size-B" "$new_bin/omrf2dpm" model.omdl a.dpm)
    (cd "$size/A" && timed "$results/convert1-$size-A" "$base_bin/omrf2dpm" model.omdl b.dpm)
    (cd "$size/B" && timed "$results/convert1-$size-B" "$new_bin/omrf2dpm" --threads 1 model.omdl b.dpm)
    for file in a.dpm a.qc a.qh b.dpm b.qc b.qh; do same "$size/A/$file" "$size/B/$file"; done
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "every output of the new build was byte-identical to the baseline's"
echo

# median <file> <column>
median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-34s %10s %10s %8s %10s %10s\n' "median of $rounds rounds" "A s" "B s" "A / B" "A peak MB" "B peak MB"
row() {
  local label=$1 key=$2
  local a b
  a=$(median "$results/$key-A" 1)
  b=$(median "$results/$key-B" 1)
  awk -v l="$label" -v a="$a" -v b="$b" -v ma="$(median "$results/$key-A" 2)" -v mb="$(median "$results/$key-B" 2)" \
    'BEGIN { printf "%-34s %10.3f %10.3f %7.2fx %10.1f %10.1f\n", l, a, b, a / b, ma, mb }'
}
for size in $sizes; do
  [ "$size" = double ] || row "omedia MD5 stage, $size" "omedia-$size"
done
for size in $sizes; do row "omrf2dpm, $size, default threads" "convert-$size"; done
for size in $sizes; do row "omrf2dpm, $size, --threads 1" "convert1-$size"; done

echo
echo "growth: time per unit of work (flat = linear)"
printf '%-34s %14s %14s\n' "" "A" "B"
for size in $sizes; do
  if [ "$size" != double ]; then
    bytes=$(($(stat -c %s "$size/model.md5mesh") + $(stat -c %s "$size/model.md5anim")))
    awk -v l="omedia MD5 stage, $size" -v a="$(median "$results/omedia-$size-A" 1)" \
      -v b="$(median "$results/omedia-$size-B" 1)" -v n="$bytes" \
      'BEGIN { printf "%-34s %11.2f ns %11.2f ns  per MD5 text byte\n", l, a / n * 1e9, b / n * 1e9 }'
  fi
done
for size in $sizes; do
  for key in convert convert1; do
    label="omrf2dpm, $size, $([ $key = convert ] && echo default || echo '--threads 1')"
    # vertices x (frames + the reference frame)
    work_units=$(awk -v r="${rings[$size]}" -v f="${frames[$size]}" 'BEGIN { print r * 100 * (f + 1) }')
    awk -v l="$label" -v a="$(median "$results/$key-$size-A" 1)" -v b="$(median "$results/$key-$size-B" 1)" \
      -v n="$work_units" 'BEGIN { printf "%-34s %11.2f ns %11.2f ns  per vertex and frame\n", l, a / n * 1e9, b / n * 1e9 }'
  done
done
