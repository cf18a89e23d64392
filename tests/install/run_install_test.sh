#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, then
#  1. runs the shipped example with the installed programs only, started through
#     PATH from a directory outside both trees: the quick-start commands of
#     docs/user-guide.md, exactly as the guide prints them. The installed
#     programs must write the same container, DPM model and side files as the
#     build tree's programs, and ompreview the same picture;
#  2. builds the game project of tests/game_project with Ninja against the
#     installed CMake package: both models are made with a quiet omedia, a
#     second build has nothing to do, touching one model's animation rebuilds
#     that model only and leaves its unchanged side files as they were (time
#     stamp and inode), and the outputs are those of running the programs by
#     hand;
#  3. configures two models in one folder: DPM names that differ after a '-'
#     get side files of their own, and two models that would write one file
#     stop the configuration, naming both models and the file.
# Usage: tests/install/run_install_test.sh <build dir>   (the build must be complete)
set -euo pipefail
build=$(cd "${1:?usage: run_install_test.sh <build dir>}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap '[ -n "${OM_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

fail() {
  echo "install test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# Layout: the programs in bin/, exactly the eight command plug-ins in bin/plugins/,
# the CMake package and the plug-in interface headers.
for program in omedia omrf2dpm omdump ompreview om_make_example; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program not installed"
done
for file in lib/cmake/OrlumeMedia/OrlumeMediaConfig.cmake lib/cmake/OrlumeMedia/OrlumeMediaConfigVersion.cmake \
            lib/cmake/OrlumeMedia/OrlumeMediaTargets.cmake include/orlume_media/sdk/om_host.h; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done
expected_plugins="om_importbinary.so om_importgltf.so om_importmd5anim.so om_importmd5mesh.so om_importpsa.so om_importpsk.so om_normals.so om_tangentvectors.so"
installed_plugins=$(cd "$prefix/bin/plugins" && ls | sort | tr '\n' ' ' | sed 's/ $//')
[ "$installed_plugins" = "$expected_plugins" ] || fail "bin/plugins holds: $installed_plugins"

# The script is the installed copy; the quick start makes the artist files
# with the installed example generator.
work="$scratch/work"
mkdir -p "$work"
cp "$prefix/share/doc/orlume_media/examples/example.oms" "$work/example.oms"

# The guide's quick start: the indented lines between its markers.
quickstart=$(sed -n '/<!-- quickstart -->/,/<!-- \/quickstart -->/p' "$source_dir/docs/user-guide.md" |
  grep '^    ' | sed 's/^    //')
[ -n "$quickstart" ] || fail "no quick-start commands in docs/user-guide.md"
echo "== quick start with the installed programs, in $work"
(cd "$work" && env PATH="$prefix/bin:/usr/bin:/bin" bash -euo pipefail -c "$quickstart") > "$scratch/quickstart.log" ||
  { cat "$scratch/quickstart.log"; fail "quick start failed"; }
grep -q '^   --- Generate normals$' "$scratch/quickstart.log" || fail "omedia ran no plug-in"
mkdir -p "$scratch/generated"
"$build/bin/om_make_example" "$scratch/generated" >/dev/null
for file in example.psk example.psa; do
  cmp -s "$work/$file" "$scratch/generated/$file" || fail "installed om_make_example wrote another $file"
done

# The same run with the build tree's programs gives the same files.
reference="$scratch/reference"
mkdir -p "$reference"
cp "$work/example.psk" "$work/example.psa" "$work/example.oms" "$reference/"
(cd "$reference" && "$build/bin/omedia" example.oms && "$build/bin/omrf2dpm" example.omdl example.dpm) >/dev/null
for file in example.omdl example.dpm example.qh example.qc; do
  cmp -s "$work/$file" "$reference/$file" || fail "$file differs from the build tree's"
done
[ -s "$work/example.png" ] || fail "the quick start drew no example.png"
"$build/bin/ompreview" "$reference/example.dpm" -o "$reference/example.png" --view three-quarter --size 640x480
cmp -s "$work/example.png" "$reference/example.png" || fail "example.png differs from the build tree's"
(cd "$work" && "$build/bin/omdump" example.dpm) > "$scratch/built_dpm.txt"
(cd "$work" && "$prefix/bin/omdump" example.dpm) > "$scratch/installed_dpm.txt"
cmp -s "$scratch/installed_dpm.txt" "$scratch/built_dpm.txt" || fail "omdump output of example.dpm differs from the build tree's"
"$prefix/bin/omdump" "$work/example.omdl" > "$scratch/installed.txt"
"$build/bin/omdump" "$work/example.omdl" > "$scratch/built.txt"
cmp -s "$scratch/installed.txt" "$scratch/built.txt" || fail "omdump output differs from the build tree's"
if command -v python3 >/dev/null; then
  "$prefix/bin/omdump" --json "$work/example.omdl" | python3 -m json.tool >/dev/null || fail "omdump --json is not JSON"
fi

# 2. The game project against the installed package.
echo "== game project built with Ninja against the installed package"
game="$scratch/game"
game_build="$scratch/game-build"
cp -r "$source_dir/tests/game_project" "$game"
mkdir -p "$game/hero/art" "$game/tube/art"
"$prefix/bin/om_make_example" "$game/hero/art" >/dev/null
if [ -x "$build/bin/om_bench_make_md5" ]; then
  "$build/bin/om_bench_make_md5" "$game/tube/art/tube" 6 8 4 5 >/dev/null
else
  cp "$source_dir/tests/data/md5/hero.md5mesh" "$game/tube/art/tube.md5mesh"
  cp "$source_dir/tests/data/md5/hero.md5anim" "$game/tube/art/tube.md5anim"
fi
cmake -S "$game" -B "$game_build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > "$scratch/game-configure.log" 2>&1 ||
  { cat "$scratch/game-configure.log"; fail "game project does not configure"; }
ninja -C "$game_build" -v > "$scratch/game-build-1.log" 2>&1 ||
  { cat "$scratch/game-build-1.log"; fail "game project does not build"; }
for file in hero/hero.omdl hero/hero.dpm hero/hero.qh hero/hero.qc hero/hero.dpm.framegroups tube/tube.omdl tube/tube.dpm tube/tube.qh tube/tube.qc; do
  [ -f "$game_build/$file" ] || fail "first build made no $file"
done

# omedia runs with -q: no progress lines of its commands in the build log.
if grep -q '^   --- ' "$scratch/game-build-1.log"; then
  cat "$scratch/game-build-1.log"
  fail "omedia printed its progress lines in the build"
fi

# Nothing changed: nothing to do.
ninja -C "$game_build" -n > "$scratch/game-build-2.log" 2>&1 || fail "ninja -n failed"
grep -q '^ninja: no work to do\.$' "$scratch/game-build-2.log" ||
  { cat "$scratch/game-build-2.log"; fail "second build is not empty"; }

# One animation file changed: that model's commands run again, the other's do
# not, and the side files, whose bytes stay the same, keep their inode and time.
stamps() { (cd "$game_build/hero" && stat -c '%n %i %y' hero.dpm hero.qh hero.qc hero.dpm.framegroups); }
stamps > "$scratch/stamps-before.txt"
touch "$game/hero/art/example.psa"
ninja -C "$game_build" -v > "$scratch/game-build-3.log" 2>&1 ||
  { cat "$scratch/game-build-3.log"; fail "rebuild failed"; }
ran() { grep -c -- "$1" "$scratch/game-build-3.log" || true; }
[ "$(ran 'omedia -q --depfile .*hero.oms')" = 1 ] || { cat "$scratch/game-build-3.log"; fail "hero.oms was not compiled again"; }
[ "$(ran 'omrf2dpm --framegroups hero.omdl hero.dpm')" = 1 ] || { cat "$scratch/game-build-3.log"; fail "hero was not converted again"; }
[ "$(ran 'tube\.o')" = 0 ] || { cat "$scratch/game-build-3.log"; fail "the untouched tube model was rebuilt"; }
ninja -C "$game_build" -n > "$scratch/game-build-4.log" 2>&1
grep -q '^ninja: no work to do\.$' "$scratch/game-build-4.log" || fail "build after the rebuild is not empty"
stamps > "$scratch/stamps-after.txt"
[ "$(grep -v '^hero.dpm ' "$scratch/stamps-before.txt")" = "$(grep -v '^hero.dpm ' "$scratch/stamps-after.txt")" ] ||
  { diff "$scratch/stamps-before.txt" "$scratch/stamps-after.txt"; fail "unchanged side files were written again"; }
[ "$(grep '^hero.dpm ' "$scratch/stamps-before.txt")" != "$(grep '^hero.dpm ' "$scratch/stamps-after.txt")" ] ||
  fail "hero.dpm was not written again"

# The same files as running the programs by hand in the model's folder (hero
# with frame groups).
for model in hero tube; do
  by_hand="$scratch/by-hand/$model"
  mkdir -p "$scratch/by-hand"
  cp -r "$game/$model" "$by_hand"
  options=() outputs=("$model.omdl" "$model.dpm" "$model.qh" "$model.qc")
  if [ "$model" = hero ]; then options=(--framegroups) outputs+=("$model.dpm.framegroups"); fi
  (cd "$by_hand" && "$prefix/bin/omedia" "$model.oms" && "$prefix/bin/omrf2dpm" "${options[@]}" "$model.omdl" "$model.dpm") \
    > "$scratch/by-hand-$model.log" 2>&1 || { cat "$scratch/by-hand-$model.log"; fail "$model by hand failed"; }
  for file in "${outputs[@]}"; do
    cmp -s "$by_hand/$file" "$game_build/$model/$file" || fail "$model/$file differs from running the programs by hand"
  done
done

# 3. Two models in one folder. Their scripts are never run: configuring and
#    planning the build is enough.
echo "== two models in one folder"
names="$scratch/names"
mkdir -p "$names"
touch "$names/red.oms" "$names/blue.oms"
cat > "$names/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(orlume_names LANGUAGES NONE)
find_package(OrlumeMedia 1.0 CONFIG REQUIRED)
orlume_add_model(red SCRIPT red.oms CONTAINER red.omdl DPM hero-red.dpm)
orlume_add_model(blue SCRIPT blue.oms CONTAINER blue.omdl DPM ${BLUE_DPM})
EOF
cmake -S "$names" -B "$scratch/names-apart" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DBLUE_DPM=hero-blue.dpm \
  > "$scratch/names-apart.log" 2>&1 || { cat "$scratch/names-apart.log"; fail "hero-red.dpm and hero-blue.dpm do not configure"; }
ninja -C "$scratch/names-apart" -n > "$scratch/names-apart-plan.log" 2>&1 ||
  { cat "$scratch/names-apart-plan.log"; fail "hero-red.dpm and hero-blue.dpm give a build Ninja refuses"; }
if cmake -S "$names" -B "$scratch/names-clash" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DBLUE_DPM=hero-red.mdl \
  > "$scratch/names-clash.log" 2>&1; then
  fail "hero-red.dpm and hero-red.mdl, which both write hero-red.qh, configure"
fi
# CMake folds long messages over several lines.
tr -s ' \n' '  ' < "$scratch/names-clash.log" |
  grep -qF "orlume_add_model(blue) would write $scratch/names-clash/hero-red.qh, which orlume_add_model(red) writes" ||
  { cat "$scratch/names-clash.log"; fail "the clash is not named"; }

echo "install test passed: $prefix"
