#!/usr/bin/env bash
# The ci build and its whole suite (lint, memcheck and the Wayland tests
# included) on Debian 13 (trixie) and on unstable (sid): each in a minimal
# chroot made with debootstrap from the machine's own Debian archive, with the
# project's own "scripts/deps.sh test" run inside, and the X servers and sway
# of that release. The chroots are kept in the machine's cache
# (chroot-cache.sh), the source and its builds in build/releases/SUITE. There
# the only SDL 1.2 is sdl12-compat, on SDL2 in trixie and on SDL3 (through
# sdl2-compat) in sid; everything is also built with the newest clang each
# release has, and the web site with the release's Emscripten, its pages
# tested in the release's browsers. Give the suites to run, or none for both; each one's output is
# in build/releases/SUITE.log. They run side by side where the machine has
# cores for both (8 or more), else one after the other, each with all of them.
# With --prepare first, it only makes the chroots and builds there, so that a
# later run has only the tests left to run (the test command prepares them
# beside its own builds and tests them once its own timed tests are done).
# This needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "strips: the release chroots need root (debootstrap, chroot); run: sudo bash scripts/releases.sh" >&2
  exit 1
fi
scripts/deps.sh cross
mirror=$(scripts/debian-mirror.sh)
prepare=no
if [ "${1:-}" = --prepare ]; then
  prepare=yes
  shift
fi
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(trixie sid)

. scripts/chroot-cache.sh

# A new chroot of the release, with what the test command needs installed.
make_release_chroot() {
  local root=$1
  debootstrap --variant=minbase "$suite" "$root" "$mirror"
  # The machine's archive may be a snapshot, whose unstable Release is past
  # the date it declares itself valid until.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/50strips-snapshot"
  cp scripts/deps.sh "$root/tmp/deps.sh"
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    bash /tmp/deps.sh test
  chroot "$root" apt-get -qq clean
}

# One release: its chroot made (or kept in the cache), the source copied in,
# the suite run.
release() {
  local suite=$1 work=$PWD/build/releases/$1/strips
  cached_chroot "$suite-$(dpkg --print-architecture)" \
    "$suite $mirror $(scripts/deps.sh test --list | tr '\n' ' ')" make_release_chroot || return 1
  copy_source "$work"
  # axe-core, fetched once by the machine, for the web tests there.
  bash scripts/axe-core.sh >/dev/null
  mkdir -p "$work/build"
  cp -r build/axe-core "$work/build/"
  enter_chroot "$root" "$work"
  trap 'leave_chroot "$root"' EXIT
  local status=0
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    PREPARE=$prepare JOBS="$jobs" bash -euo pipefail -c '
      cd /strips
      bash scripts/deps.sh test
      . /etc/os-release
      echo "== $PRETTY_NAME: $(g++ --version | head -n 1), $(cmake --version | head -n 1)"
      package() { dpkg-query -W -f="\${Source} \${Version}" "$1"; }
      echo "== SDL 1.2: $(package libsdl1.2-dev), SDL2: $(package libsdl2-2.0-0), $(sway --version)"
      # The web site with this release'"'"'s Emscripten, tested in its browsers.
      STRIPS_PARALLEL=$JOBS bash scripts/web.sh >/dev/null
      echo "== Emscripten $(emcc --version | head -n 1 | grep -o "[0-9][0-9.]*" | head -n 1)"
      cmake --preset ci -DSTRIPS_WEB_PAGES=/strips/build/web \
        -DSTRIPS_AXE_CORE="$(bash scripts/axe-core.sh)" >/dev/null
      cmake --build --preset ci --parallel "$JOBS"
      # The newest clang the release has, which warns of more than its default
      # one: everything is built with it, warnings as errors.
      clang=$(apt-cache pkgnames clang- | grep -E "^clang-[0-9]+$" | sort -V | tail -n 1)
      if [ -n "$clang" ]; then
        dpkg-query -W "$clang" >/dev/null 2>&1 ||
          apt-get install -y -q --no-install-recommends "$clang" >/dev/null
        echo "== built with $($clang --version | head -n 1)"
        cmake --preset clang -B build/newest-clang -DCMAKE_C_COMPILER="$clang" \
          -DCMAKE_CXX_COMPILER="${clang/clang/clang++}" >/dev/null
        cmake --build build/newest-clang --parallel "$JOBS"
      fi
      [ "$PREPARE" = yes ] || ctest --preset ci --parallel "$JOBS" --output-on-failure' || status=$?
  return $status
}

cores=${STRIPS_PARALLEL:-$(nproc)}
side_by_side=no
[ "$cores" -lt 8 ] || [ ${#suites[@]} -lt 2 ] || side_by_side=yes
jobs=$cores
[ "$side_by_side" = no ] || jobs=$((cores / ${#suites[@]}))

mkdir -p build/releases
pids=()
failed=()
# What one suite's log says of it, once it has ended.
report() {
  grep -E "^== |tests passed|tests failed" "build/releases/$1.log" | sed "s/^/$1: /" || true
}
for suite in "${suites[@]}"; do
  if [ "$prepare" = yes ]; then
    echo "== $suite: its chroot and the ci build there (build/releases/$suite.log)"
  else
    echo "== $suite: the ci suite in a chroot of its own (build/releases/$suite.log)"
  fi
  # Started apart, so that set -e holds inside; one after the other, each waited for at once.
  release "$suite" >"build/releases/$suite.log" 2>&1 &
  pids+=($!)
  if [ "$side_by_side" = no ]; then
    wait "$!" || failed+=("$suite")
    report "$suite"
  fi
done
if [ "$side_by_side" = yes ]; then
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed+=("${suites[$i]}")
    report "${suites[$i]}"
  done
fi
if [ ${#failed[@]} -gt 0 ]; then
  for suite in "${failed[@]}"; do
    tail -n 40 "build/releases/$suite.log" >&2
  done
  echo "strips: the suite failed on ${failed[*]}" >&2
  exit 1
fi
