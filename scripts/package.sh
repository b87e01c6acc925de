#!/usr/bin/env bash
# Builds the Debian package the way Debian builds its own, with dpkg-buildflags'
# flags (hardening included), in a folder of its own: build/package, or the one
# given. Prints the path of the .deb; everything else goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flag() { dpkg-buildflags --get "$1"; }
cppflags=$(flag CPPFLAGS)  # CMake reads no CPPFLAGS of its own
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF \
  -DCMAKE_C_FLAGS="$(flag CFLAGS) $cppflags" -DCMAKE_CXX_FLAGS="$(flag CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" >&2
cmake --build "$dir" >&2
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/strips_*.deb
