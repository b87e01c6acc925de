#!/usr/bin/env bash
# Builds the four programs in a folder of their own (build/run) and runs
# striplist. Only the listing goes to standard output; the build's output goes
# to standard error, so that "bash scripts/run.sh > out" holds just the listing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run >&2
cmake -S . -B build/run -G Ninja -DBUILD_TESTING=OFF >&2
cmake --build build/run --parallel >&2
exec build/run/listers/striplist
