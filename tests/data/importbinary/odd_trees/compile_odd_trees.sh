#!/usr/bin/env bash
# Compiles every odd-tree description in this folder into a container beside it.
# Usage: compile_odd_trees.sh <build dir>
set -euo pipefail
omedia=$(cd "${1:?usage: compile_odd_trees.sh <build dir>}" && pwd)/bin/omedia
cd "$(dirname "$0")"
for bin in *.bin; do
  name=${bin%.bin}
  printf 'project "%s.omdl"\nimportbinary "%s"\nfinish\n' "$name" "$bin" > compile.oms
  "$omedia" compile.oms > /dev/null
done
rm -f compile.oms
