#!/usr/bin/env bash
# Unpacks Debian's sdl12-compat (SDL 1.2 on top of SDL2) into the folder given
# and prints the folder that holds its libSDL-1.2.so.0. Put first on the library
# path, it stands in for classic SDL 1.2 without reinstalling anything: its -dev
# package conflicts with classic SDL's, its run-time library does not.
set -euo pipefail
mkdir -p "$1"
dir=$(cd "$1" && pwd)

find_library() { find "$dir/root" -name 'libSDL-1.2.so.0' 2>/dev/null | head -n 1; }

if [ -z "$(find_library)" ]; then
  rm -f "$dir"/libsdl1.2-compat_*.deb
  download() { (cd "$dir" && apt-get download -q libsdl1.2-compat 2>"$dir/download.log" >/dev/null); }
  if ! download; then
    [ "$(id -u)" -eq 0 ] && apt-get update -qq && download || {
      cat "$dir/download.log" >&2
      echo "strips: cannot download libsdl1.2-compat" >&2
      exit 1
    }
  fi
  dpkg-deb -x "$dir"/libsdl1.2-compat_*.deb "$dir/root"
fi
dirname "$(find_library)"
