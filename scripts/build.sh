#!/usr/bin/env bash
# Configures (once) and builds into build/: everything, or only the targets
# named (those the build knows; the others are skipped).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if [ $# -eq 0 ]; then
  cmake --build build --parallel "$(nproc)"
  exit 0
fi
targets=()
for t in "$@"; do
  ninja -C build -t query "$t" >/dev/null 2>&1 && targets+=("$t")
done
cmake --build build --parallel "$(nproc)" --target "${targets[@]}"
