#!/usr/bin/env bash
# Unpacks Debian's sdl12-compat (SDL 1.2 on top of SDL2) into the folder given:
# the library, the shim that puts it on the loader's path and its development
# files, under FOLDER/unpacked. Prints the folder that holds its libSDL-1.2.so.0.
# Put first on the library path, it stands in for classic SDL 1.2 without
# reinstalling anything (its packages conflict with classic SDL's).
# Where the system's own SDL 1.2 is sdl12-compat (Debian 13 and later, whose
# libsdl1.2-compat packages are transitional or gone), it prints the system's
# library folder instead: there is no classic SDL to stand in for.
set -euo pipefail
if [ "$(dpkg-query -W -f='${Source}' libsdl1.2-dev 2>/dev/null)" = sdl12-compat ]; then
  multiarch=$(gcc -print-multiarch 2>/dev/null || dpkg-architecture -qDEB_HOST_MULTIARCH)
  echo "/usr/lib/$multiarch"
  exit 0
fi
mkdir -p "$1"
dir=$(cd "$1" && pwd)
packages=(libsdl1.2-compat libsdl1.2-compat-shim libsdl1.2-compat-dev)
library=$dir/unpacked/usr/lib/x86_64-linux-gnu/sdl12-compat

if [ ! -e "$library/libSDL-1.2.so.0" ] || [ ! -e "$dir/unpacked/usr/include/SDL/SDL.h" ]; then
  rm -rf "$dir/unpacked" "$dir"/*.deb
  download() { (cd "$dir" && apt-get download -q "${packages[@]}" 2>"$dir/download.log" >/dev/null); }
  if ! download; then
    [ "$(id -u)" -eq 0 ] && apt-get update -qq && download || {
      cat "$dir/download.log" >&2
      echo "strips: cannot download ${packages[*]}" >&2
      exit 1
    }
  fi
  for deb in "$dir"/*.deb; do
    dpkg-deb -x "$deb" "$dir/unpacked"
  done
fi
echo "$library"
