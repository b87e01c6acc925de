#!/usr/bin/env bash
# Builds everything and runs the whole test suite: first the Windows build,
# whose programs the warnings-as-errors build tests under Wine, and the web
# site, which it tests in Chromium, and beside them the package as a Debian
# maintainer builds it, which it checks; then that build and the sanitizer
# build, each against classic SDL 1.2 and against sdl12-compat, with a private
# Xvfb for the viewers' end-to-end tests; then builds and tests with clang and
# against sdl12-compat's own headers, and a plain configure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

# A display of our own: Xvfb picks a free number and writes it once it is ready.
# Like xvfb-run's, it resets whenever its last client leaves.
xvfb_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xvfb_log.fd" 2>"$xvfb_log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$xvfb_log" "$xvfb_log.fd"' EXIT
for _ in $(seq 100); do
  [ -s "$xvfb_log.fd" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$xvfb_log" >&2; echo "strips: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$xvfb_log.fd" ] || { echo "strips: Xvfb did not answer" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$xvfb_log.fd")"
echo "== Xvfb on $DISPLAY (pid $xvfb_pid)"

compat=$(scripts/sdl12-compat.sh build/sdl12-compat)
# From Debian 13 on, the system's SDL 1.2 is sdl12-compat itself: the passes
# below meant for classic SDL 1.2 run against it, and classic SDL is tested
# on Debian 12 (and in the i386 chroot, which is the machine's release).
system_sdl="classic SDL 1.2"
if [ "$compat" = "/usr/lib/$(gcc -print-multiarch)" ]; then
  system_sdl="sdl12-compat, this release's SDL 1.2 (classic SDL is tested on Debian 12)"
fi

# Debian 13 and unstable, each in a chroot of its own: made, and the ci build
# made there, beside what follows; their suites run at the end, after the
# timed cases here, which a machine busy with both would slow.
echo "== Debian 13 and unstable: their chroots and builds (in the background)"
mkdir -p build
# At the lowest priority: the timed cases here come first.
nice -n 19 ionice -c 3 bash scripts/releases.sh --prepare >build/releases.log 2>&1 &
releases_pid=$!

# The package as a Debian maintainer builds it, its own suite run with no
# display, beside the builds below; the ci build's tests check what it left.
echo "== the package as a Debian maintainer builds it (in the background)"
bash scripts/maintainer-build.sh build/maintainer >/dev/null &
maintainer_pid=$!

echo "== Windows build (mingw-w64, static SDL 1.2) and its zip"
bash scripts/windows.sh

echo "== web build (Emscripten) and its site"
bash scripts/web.sh

for preset in ci sanitize; do
  echo "== $preset build, $system_sdl"
  built=()
  [ "$preset" = ci ] && built=(-DSTRIPS_WINDOWS_PROGRAMS="$PWD/build/windows"
    -DSTRIPS_WEB_PAGES="$PWD/build/web" -DSTRIPS_MAINTAINER_BUILD="$PWD/build/maintainer")
  cmake --preset "$preset" "${built[@]}" >/dev/null
  cmake --build --preset "$preset" --parallel
  if [ "$preset" = ci ]; then
    wait "$maintainer_pid" || { echo "strips: the maintainer's build failed" >&2; exit 1; }
  fi
  ctest --preset "$preset" --parallel 4

  echo "== $preset build, sdl12-compat"
  LD_LIBRARY_PATH=$compat ldd "build/$preset/tests/canvas_test" | grep -q "$compat/libSDL" ||
    { echo "strips: sdl12-compat is not the SDL that gets loaded" >&2; exit 1; }
  # SDL2 unloads the X libraries it opened before the process ends, so what they
  # keep can be traced to no library and not told apart from a leak of ours; the
  # classic SDL run above checks for leaks.
  LD_LIBRARY_PATH=$compat ASAN_OPTIONS=detect_leaks=0 ctest --preset "$preset" --parallel 4 \
    --label-exclude memcheck --exclude-regex 'windows_under_wine|web_pages|debian_package|maintainer_build'
done

echo "== clang build, $system_sdl"
cmake --preset clang >/dev/null
cmake --build --preset clang --parallel
# The Debian package is built and checked once, in the ci build above.
ctest --preset clang --parallel 4 --label-exclude memcheck --exclude-regex debian_package

# What most current distributions ship: sdl12-compat's own headers and library.
echo "== built against sdl12-compat's development files"
cmake --preset compat >/dev/null
cmake --build --preset compat --parallel
LD_LIBRARY_PATH=$compat ldd build/compat/viewers/stripview | grep -q "$compat/libSDL" ||
  { echo "strips: the compat build does not load sdl12-compat" >&2; exit 1; }
LD_LIBRARY_PATH=$compat ASAN_OPTIONS=detect_leaks=0 ctest --preset compat --parallel 4 \
  --label-exclude memcheck --exclude-regex debian_package

# A plain configure needs only what the build needs: with none of the optional
# test and benchmark tools to be found, it still succeeds and builds.
echo "== plain configure without the optional tools"
cmake -S . -B build/plain -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build/plain --parallel

# Other architectures: a 32-bit and a big-endian one, cross-built in a Debian
# chroot of their own and tested under qemu-user.
echo "== cross-builds for i386 and s390x, tested under qemu-user"
bash scripts/cross.sh

echo "== Debian 13 and unstable: the ci suite in each"
wait "$releases_pid" || { cat build/releases.log >&2; echo "strips: no chroot for another release" >&2; exit 1; }
bash scripts/releases.sh
