#!/usr/bin/env bash
# Builds SDL 1.2 for 64-bit Windows, static, from Debian's own source package
# (Debian ships no mingw-w64 build of it), into the folder given; once built,
# it is reused. Prints the folder it installed into.
#
# The source comes through apt, by name, with a sources list and state of our
# own, made from the archives this machine's apt is configured with: the
# machine's apt configuration is left as it is.
set -euo pipefail
mkdir -p "$1"
dir=$(cd "$1" && pwd)
prefix=$dir/install
host=x86_64-w64-mingw32

# Built to be linked into programs, not to be a DLL: its functions are not
# marked for export, so the programs export nothing. A build made otherwise
# (by an earlier version of this script) is made again.
flags="-g -O2 -DDECLSPEC="
if [ -e "$prefix/lib/libSDL.a" ] && [ -e "$prefix/lib/libSDLmain.a" ] &&
  [ "$(cat "$prefix/built-with" 2>/dev/null)" = "$flags" ]; then
  echo "$prefix"
  exit 0
fi

# The machine's Debian archives (those signed with Debian's archive key), as
# sources of source packages.
apt_dir=$dir/apt
rm -rf "$apt_dir" && mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial"
: >"$apt_dir/sources.list"
for file in /etc/apt/sources.list.d/*.sources; do
  [ -e "$file" ] || continue
  awk -v RS= -v ORS='\n\n' '/debian-archive-keyring/' "$file" |
    sed 's/^Types:.*/Types: deb-src/' >>"$apt_dir/parts/debian.sources"
done
if [ -e /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >>"$apt_dir/sources.list"
fi
apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")

src=$dir/src
rm -rf "$src" && mkdir -p "$src"
echo "strips: fetching Debian's libsdl1.2 source" >&2
apt-get "${apt_private[@]}" -qq update >&2
(cd "$src" && apt-get "${apt_private[@]}" -qq source libsdl1.2 >&2)
tree=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'libsdl1.2-*' | head -n 1)
[ -n "$tree" ] || { echo "strips: the libsdl1.2 source did not unpack" >&2; exit 1; }

echo "strips: building SDL 1.2 for Windows in $tree (log: $dir/build.log)" >&2
if ! (
  cd "$tree"
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
    CC=$host-gcc-posix CFLAGS="$flags"
  make -j"$(nproc)"
  make install
  echo "$flags" >"$prefix/built-with"
) >"$dir/build.log" 2>&1; then
  tail -n 30 "$dir/build.log" >&2
  echo "strips: SDL 1.2 for Windows did not build" >&2
  exit 1
fi
echo "$prefix"
