#!/usr/bin/env bash
# Builds the four programs for 64-bit Windows with mingw-w64 (POSIX threads),
# warnings as errors, into build/windows/, against a static SDL 1.2 built from
# Debian's source (scripts/windows-sdl.sh); then packs them with the licence
# and a short README as build/windows/strips-VERSION-win64.zip. The
# executables need no DLL beside them, export nothing, and carry a version
# resource and a manifest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
scripts/windows-sdl.sh build/windows-sdl >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --parallel "${STRIPS_PARALLEL:-$(nproc)}"

# The zip is the same bit for bit on every run: its entries in a fixed order,
# each with the time of SOURCE_DATE_EPOCH (taken, as for the Debian package,
# from the change log's last entry unless the caller set one), in UTC; strip
# writes that time into the programs' headers too.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l cmake/debian/changelog -STimestamp)}
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
name=strips-$version-win64
stage=build/windows/zip
rm -rf "$stage" "build/windows/$name.zip"
cmake --install build/windows --strip --prefix "$stage/$name" >/dev/null
(cd "$stage" && find "$name" -type f | LC_ALL=C sort >files &&
  TZ=UTC cmake -E tar cf "../$name.zip" --format=zip --files-from=files)
ls "build/windows/$name.zip"
