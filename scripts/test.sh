#!/usr/bin/env bash
# Builds everything and runs the whole test suite: first the Windows build,
# whose programs the warnings-as-errors build tests under Wine, and the web
# site, which it tests in Chromium, and the package as a Debian maintainer
# builds it, which it checks; then that build and the sanitizer build, each
# against classic SDL 1.2 and against sdl12-compat, with a private Xvfb for the
# viewers' end-to-end tests; then builds and tests with clang and against
# sdl12-compat's own headers, a plain configure, the cross-builds and the
# suites of Debian 13 and unstable.
#
# Its parallelism is the machine's: with 8 cores or more, the maintainer's
# build and the other releases' preparation go beside the rest, each half of
# the cores; with fewer, everything runs one after the other on all of them,
# so that the timed cases never share the machine with more work than it has
# cores for. Each phase's time is printed as it ends. Whatever it started is
# ended by its process group when it fails or is interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=$(nproc)
beside=no
jobs=$cores
if [ "$cores" -ge 8 ]; then
  beside=yes
  jobs=$((cores / 2))
fi
export STRIPS_PARALLEL=$jobs

started=()  # process groups, each a step of ours with whatever it started
xvfb_pid=
end_everything() {
  local status=$? pid
  for pid in "${started[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "${xvfb_log:-}" "${xvfb_log:-}.fd"
  [ "$status" -eq 0 ] || echo "strips: the test command failed after $(took $SECONDS)" >&2
}
trap end_everything EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A step in a process group of its own, so that it can be ended with all it
# started; waited for (a wait, unlike a command, gives way to a signal).
run() {
  setsid "$@" &
  started+=($!)
  wait "$!"
}
# The same, beside what follows: its process group in $beside_pid.
run_beside() {
  setsid "$@" &
  started+=($!)
  beside_pid=$!
}

took() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
phase_name=
phase_start=$SECONDS
phase() {
  [ -z "$phase_name" ] || echo "-- $phase_name: $(took $((SECONDS - phase_start)))"
  phase_name=$1
  phase_start=$SECONDS
  [ -z "$phase_name" ] || echo "== $phase_name"
}

phase "what the tests need, from Debian ($cores cores: $jobs jobs a step, work beside: $beside)"
run scripts/deps.sh test

# A display of our own: Xvfb picks a free number and writes it once it is ready.
# Like xvfb-run's, it resets whenever its last client leaves.
xvfb_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xvfb_log.fd" 2>"$xvfb_log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$xvfb_log.fd" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$xvfb_log" >&2; echo "strips: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$xvfb_log.fd" ] || { echo "strips: Xvfb did not answer" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$xvfb_log.fd")"
echo "   Xvfb on $DISPLAY (pid $xvfb_pid)"

compat=$(scripts/sdl12-compat.sh build/sdl12-compat)
# From Debian 13 on, the system's SDL 1.2 is sdl12-compat itself: the passes
# below meant for classic SDL 1.2 run against it, and classic SDL is tested
# on Debian 12 (and in the i386 chroot, which is the machine's release).
system_sdl="classic SDL 1.2"
if [ "$compat" = "/usr/lib/$(gcc -print-multiarch)" ]; then
  system_sdl="sdl12-compat, this release's SDL 1.2 (classic SDL is tested on Debian 12)"
fi
# Whether the program loads sdl12-compat's SDL on its library path. (ldd's
# whole answer first: grep -q ending early would kill ldd by SIGPIPE.)
loads_compat() {
  local libraries
  libraries=$(LD_LIBRARY_PATH=$compat ldd "$1")
  grep -q "$compat/libSDL" <<<"$libraries"
}

if [ "$beside" = yes ]; then
  # Debian 13 and unstable, each in a chroot of its own: made, and the ci
  # build made there, at the lowest priority beside what follows; their
  # suites run at the end, after the timed cases here.
  echo "   beside: the chroots and builds of Debian 13 and unstable (build/releases.log)"
  mkdir -p build
  run_beside nice -n 19 ionice -c 3 bash scripts/releases.sh --prepare >build/releases.log 2>&1
  releases_pid=$beside_pid
  # The package as a Debian maintainer builds it, its own suite run with no
  # display; the ci build's tests check what it left.
  echo "   beside: the package as a Debian maintainer builds it"
  run_beside bash scripts/maintainer-build.sh build/maintainer >/dev/null
  maintainer_pid=$beside_pid
fi

phase "Windows build (mingw-w64, static SDL 1.2) and its zip"
run bash scripts/windows.sh

phase "web build (Emscripten) and its site, and axe-core to check its pages"
run bash scripts/web.sh
axe_core=$(bash scripts/axe-core.sh)

if [ "$beside" = no ]; then
  phase "the package as a Debian maintainer builds it"
  run bash scripts/maintainer-build.sh build/maintainer >/dev/null
fi

for preset in ci sanitize; do
  phase "$preset build, $system_sdl"
  built=()
  [ "$preset" = ci ] && built=(-DSTRIPS_WINDOWS_PROGRAMS="$PWD/build/windows"
    -DSTRIPS_WEB_PAGES="$PWD/build/web" -DSTRIPS_AXE_CORE="$axe_core"
    -DSTRIPS_MAINTAINER_BUILD="$PWD/build/maintainer")
  run cmake --preset "$preset" "${built[@]}" >/dev/null
  run cmake --build --preset "$preset" --parallel "$jobs"
  if [ "$preset" = ci ] && [ "$beside" = yes ]; then
    wait "$maintainer_pid" || { echo "strips: the maintainer's build failed" >&2; exit 1; }
  fi
  run ctest --preset "$preset" --parallel "$jobs"

  phase "$preset build, sdl12-compat"
  loads_compat "build/$preset/tests/canvas_test" ||
    { echo "strips: sdl12-compat is not the SDL that gets loaded" >&2; exit 1; }
  # SDL2 unloads the X libraries it opened before the process ends, so what they
  # keep can be traced to no library and not told apart from a leak of ours; the
  # classic SDL run above checks for leaks.
  LD_LIBRARY_PATH=$compat ASAN_OPTIONS=detect_leaks=0 run ctest --preset "$preset" \
    --parallel "$jobs" --label-exclude memcheck \
    --exclude-regex 'windows_under_wine|web_pages|debian_package|maintainer_build'
done

phase "clang build, $system_sdl"
run cmake --preset clang >/dev/null
run cmake --build --preset clang --parallel "$jobs"
# The Debian package is built and checked once, in the ci build above.
run ctest --preset clang --parallel "$jobs" --label-exclude memcheck --exclude-regex debian_package

# What most current distributions ship: sdl12-compat's own headers and library.
phase "built against sdl12-compat's development files"
run cmake --preset compat >/dev/null
run cmake --build --preset compat --parallel "$jobs"
loads_compat build/compat/viewers/stripview ||
  { echo "strips: the compat build does not load sdl12-compat" >&2; exit 1; }
LD_LIBRARY_PATH=$compat ASAN_OPTIONS=detect_leaks=0 run ctest --preset compat \
  --parallel "$jobs" --label-exclude memcheck --exclude-regex debian_package

# A plain configure needs only what the build needs: with none of the optional
# test and benchmark tools to be found, it still succeeds and builds.
phase "plain configure without the optional tools"
run cmake -S . -B build/plain -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
run cmake --build build/plain --parallel "$jobs"

# Other architectures: a 32-bit and a big-endian one, cross-built in a Debian
# chroot of their own and tested under qemu-user.
phase "cross-builds for i386 and s390x, tested under qemu-user"
run bash scripts/cross.sh

phase "Debian 13 and unstable: the ci suite in each"
# The other releases' suites have the machine to themselves now.
export STRIPS_PARALLEL=$cores
if [ "$beside" = yes ]; then
  wait "$releases_pid" ||
    { cat build/releases.log >&2; echo "strips: no chroot for another release" >&2; exit 1; }
fi
run bash scripts/releases.sh
phase ""
echo "== all passed in $(took $SECONDS)"
