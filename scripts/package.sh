#!/usr/bin/env bash
# Builds the Debian package the way Debian builds its own, with dpkg-buildflags'
# flags (hardening included), in a folder of its own: build/package, or the one
# given. Prints the path of the .deb; everything else goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}

# The same package bit for bit whoever builds it, wherever and whenever: the
# umask that dpkg-buildpackage sets (directories 0755, files 0644, whatever the
# caller's), and every time in it taken, as Debian's tools take it, from the
# change log's last entry unless the caller chose one.
umask 022
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l cmake/debian/changelog -STimestamp)}
export SOURCE_DATE_EPOCH

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flag() { dpkg-buildflags --get "$1"; }
cppflags=$(flag CPPFLAGS)  # CMake reads no CPPFLAGS of its own
# dpkg-buildflags maps the source folder out of the debugging information; the
# build folder (the compiler's working folder, in every object) is mapped to a
# name of its own too, so that the build ID does not depend on where it is.
mkdir -p "$dir"
cppflags="$cppflags -ffile-prefix-map=$(cd "$dir" && pwd -P)=build"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF \
  -DCMAKE_C_FLAGS="$(flag CFLAGS) $cppflags" -DCMAKE_CXX_FLAGS="$(flag CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" >&2
# Built from clean, each compiler line shown as it ran with no progress in
# front, so that blhc can check the flags of every one in the log.
NINJA_STATUS= cmake --build "$dir" --clean-first --verbose >&2
(cd "$dir" && cpack -G DEB >&2)
deb=$(ls "$dir"/strips_*.deb)

# CPack counts each directory of the package at the size the build folder's
# file system gives it (4 KiB on ext4, far less on a tmpfs), so Installed-Size
# would depend on where the package was built. It is set as dpkg-gencontrol
# sets it: each file's size in KiB, rounded up, and 1 KiB for each directory.
tree=$dir/installed-size
rm -rf "$tree" && dpkg-deb -R "$deb" "$tree"
size=$(find "$tree" -path "$tree/DEBIAN" -prune -o \( -type d -printf '1024\n' \) \
  -o -printf '%s\n' | awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$tree/DEBIAN/control"
# dpkg-deb only clamps times later than SOURCE_DATE_EPOCH, which may lie in
# the future (a maintainer's upload date): every time is set to it instead.
find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null
rm -rf "$tree"
echo "$deb"
