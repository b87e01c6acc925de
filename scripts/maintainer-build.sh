#!/usr/bin/env bash
# Builds the package as a Debian maintainer would: from the release tarball,
# with a minimal debian/ of the maintainer's own (dh and its cmake build
# system), by dpkg-buildpackage, with no display, its tests run by
# dh_auto_test. Everything lands in build/maintainer, or the folder given: the
# tarball, the unpacked source with debian/, the .deb and .changes,
# build.log, dpkg-buildpackage's whole output, and its environment. The project ships no debian/:
# that is the maintainer's.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/maintainer}
rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)

cmake -S . -B "$dir/release" -DBUILD_TESTING=OFF >/dev/null
(cd "$dir/release" && cpack --config CPackSourceConfig.cmake >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/release/CMakeCache.txt")
cp "$dir/release/strips-$version.tar.gz" "$dir/strips_$version.orig.tar.gz"
tar -xzf "$dir/strips_$version.orig.tar.gz" -C "$dir"
source=$dir/strips-$version
mkdir -p "$source/debian/source"

# A maintainer's upload comes later than upstream's release, so the time that
# dpkg-buildpackage exports (SOURCE_DATE_EPOCH) is not the one in
# cmake/debian/changelog.
cat >"$source/debian/changelog" <<EOF
strips ($version-1) unstable; urgency=medium

  * Initial packaging.

 -- Debian Maintainer <maintainer@debian.example.org>  Sat, 26 Dec 2026 09:30:00 +0000
EOF
echo "3.0 (quilt)" >"$source/debian/source/format"
cat >"$source/debian/control" <<'EOF'
Source: strips
Section: math
Priority: optional
Maintainer: Debian Maintainer <maintainer@debian.example.org>
Build-Depends: debhelper-compat (= 13), cmake, libsdl1.2-dev,
 python3 <!nocheck>, libgtest-dev <!nocheck>, strace <!nocheck>, less <!nocheck>,
 tmux <!nocheck>, xvfb <!nocheck>, xdotool <!nocheck>, libx11-dev <!nocheck>,
 x11-xserver-utils <!nocheck>, openbox <!nocheck>, i3-wm <!nocheck>,
 sway <!nocheck>, grim <!nocheck>, wtype <!nocheck>, xwayland <!nocheck>,
 valgrind [amd64 arm64 i386] <!nocheck>, lintian <!nocheck>,
 desktop-file-utils <!nocheck>, appstream <!nocheck>
Standards-Version: 4.6.2
Homepage: https://strips.example.org
Rules-Requires-Root: no

Package: strips
Architecture: any
Depends: ${shlibs:Depends}, ${misc:Depends}
Description: colourings of a row of cells, listed and drawn
 A strip is a row of cells in which no two neighbouring cells hold the same
 value. striplist and patternlist list strips on the console; stripview and
 stripbook draw them as grey boxes in an SDL 1.2 window.
EOF
# The project's own machine-readable copyright, as its package carries it.
cp "$dir/release/copyright" "$source/debian/copyright"
cat >"$source/debian/rules" <<'EOF'
#!/usr/bin/make -f
export DEB_BUILD_MAINT_OPTIONS = hardening=+all

%:
	dh $@ --buildsystem=cmake
EOF
chmod +x "$source/debian/rules"

# As in a build chroot: no display of any kind, and a home of its own. The
# environment it had is kept beside the log, in environment.
mkdir -p "$dir/home"
cd "$source"
env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY HOME="$dir/home" \
  DEB_BUILD_OPTIONS="parallel=${STRIPS_PARALLEL:-$(nproc)}" \
  sh -c 'env >"$1/environment" && exec dpkg-buildpackage -us -uc -b' sh "$dir" \
  >"$dir/build.log" 2>&1 ||
  { tail -n 60 "$dir/build.log" >&2; echo "strips: the maintainer's build failed: $dir/build.log" >&2; exit 1; }
ls "$dir"/strips_"$version"-1_*.deb
