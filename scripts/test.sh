#!/usr/bin/env bash
# Builds everything and runs the whole test suite: once in the warnings-as-errors
# build, once in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

for preset in ci sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel
  ctest --preset "$preset" --parallel 4
done
