#!/usr/bin/env bash
# Builds the four programs and runs striplist.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset default -DBUILD_TESTING=OFF -DSTRIPS_BENCHMARKS=OFF >/dev/null
cmake --build --preset default --parallel
exec build/default/listers/striplist
