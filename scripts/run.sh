#!/usr/bin/env bash
# Builds the programs and runs striplist.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --parallel
exec build/default/listers/striplist
