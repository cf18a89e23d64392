#!/usr/bin/env bash
# Whole-pipeline benchmark on a synthetic MD5 model: omedia imports the mesh,
# generates normals and tangent vectors and imports the animation, then
# omrf2dpm converts the container. Prints each process's wall time and peak
# memory, at full size (100,000 vertices, 199,800 triangles, 64 joints,
# 4 weights per vertex, 1,000 frames with every component animated) and at
# half size (half the vertices, triangles and frames, the same joints).
# With --steps it also times omedia on each command line alone (each run
# repeats the import, since the generators need its resources).
# Usage: bench/md5/run_md5_pipeline.sh <build dir> [--steps]
# The build dir must hold bin/omedia, its plug-ins, bin/omrf2dpm and
# bin/om_bench_make_md5.
set -euo pipefail
build=$(cd "${1:?usage: run_md5_pipeline.sh <build dir> [--steps]}" && pwd)
steps=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# run <label> <program> <args...>: one timed process, its output discarded.
run() {
  local label=$1
  shift
  /usr/bin/time -f '%e %M' -o usage.txt "$@" > output.txt || { cat output.txt; exit 1; }
  read -r seconds peakKb < usage.txt
  awk -v l="$label" -v s="$seconds" -v k="$peakKb" 'BEGIN { printf "  %-34s %8s s %9.1f MB\n", l, s, k / 1024 }'
}

# script <file> <lines...>: a project script writing model.omdl.
script() {
  local file=$1
  shift
  { echo 'project "model.omdl"'; printf '%s\n' "$@"; echo 'finish'; } > "$file"
}

mesh='importmd5mesh "model.md5mesh" name : "model"'
normals='normals name : "model"'
tangents='tangentvectors name : "model"'
anim='importmd5anim "model.md5anim" "wave" name : "model"'

for size in full half; do
  if [ "$size" = full ]; then rings=1000 frames=1000; else rings=500 frames=500; fi
  "$build/bin/om_bench_make_md5" model "$rings" 100 64 "$frames"
  echo "$size size: $(stat -c %s model.md5mesh) bytes of mesh text, $(stat -c %s model.md5anim) of animation text"
  script pipeline.oms "$mesh" "$normals" "$tangents" "$anim"
  start=$(date +%s.%N)
  run "omedia (whole script)" "$build/bin/omedia" pipeline.oms
  run "omrf2dpm" "$build/bin/omrf2dpm" model.omdl model.dpm
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "  %-34s %8.2f s\n", "pipeline wall time", b - a }'
  if [ "$steps" = --steps ]; then
    script steps.oms "$mesh"
    run "omedia: importmd5mesh alone" "$build/bin/omedia" steps.oms
    script steps.oms "$mesh" "$normals"
    run "omedia: + normals" "$build/bin/omedia" steps.oms
    script steps.oms "$mesh" "$normals" "$tangents"
    run "omedia: + tangentvectors" "$build/bin/omedia" steps.oms
    script steps.oms "$anim"
    run "omedia: importmd5anim alone" "$build/bin/omedia" steps.oms
  fi
done
