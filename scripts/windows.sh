#!/usr/bin/env bash
# Builds the four programs for 64-bit Windows with mingw-w64 (POSIX threads),
# warnings as errors, into build/windows/, against a static SDL 1.2 built from
# Debian's source (scripts/windows-sdl.sh); then packs them with the licence
# and a short README as build/windows/strips-VERSION-win64.zip. The
# executables need no DLL beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
scripts/windows-sdl.sh build/windows-sdl >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --parallel
(cd build/windows && cpack -G ZIP >/dev/null)
ls build/windows/strips-*-win64.zip
