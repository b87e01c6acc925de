#!/usr/bin/env bash
# The ci build and its whole suite (lint, memcheck and the Wayland tests
# included) on Debian 13 (trixie) and on unstable (sid), side by side: each in
# a minimal chroot made with debootstrap from the machine's own Debian
# archive and kept in build/releases/SUITE, with the project's own
# "scripts/deps.sh test" run inside, and the X servers and sway of that
# release. There the only SDL 1.2 is sdl12-compat, on SDL2 in trixie and on
# SDL3 (through sdl2-compat) in sid; everything is also built with the newest
# clang each release has. Give the suites to run, or none for both;
# each one's output is in build/releases/SUITE.log. With --prepare first, it
# only makes the chroots and builds there, so that a later run has only the
# tests left to run (the test command prepares them beside its own builds and
# tests them once its own timed tests are done). This needs root.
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

# One release: its chroot made (or kept), the source copied in, the suite run.
release() {
  local suite=$1 folder=$PWD/build/releases/$1
  local root=$folder/root
  mkdir -p "$folder"
  if [ "$(cat "$root/.made-with" 2>/dev/null)" != "$suite $mirror" ]; then
    rm -rf "$root" && mkdir -p "$root"
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$folder/debootstrap.log" 2>&1 ||
      { tail -n 30 "$folder/debootstrap.log"; echo "strips: no $suite chroot could be made"; return 1; }
    # The machine's archive may be a snapshot, whose unstable Release is past
    # the date it declares itself valid until.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/50strips-snapshot"
    echo "$suite $mirror" >"$root/.made-with"
  fi
  # The source as it is, over the build there, which stays up to date.
  mkdir -p "$root/strips"
  find "$root/strips" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
  tar -c --exclude=./build --exclude=./.git -f - . | tar -x -C "$root/strips" -f -

  # Processes, terminals, shared memory and a /tmp of its own, as on a
  # desktop (where /tmp is often a tmpfs); unmounted whatever happens.
  mount -t proc proc "$root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mkdir -p "$root/dev/shm" && mount -t tmpfs tmpfs "$root/dev/shm"
  mount -t tmpfs tmpfs "$root/tmp"
  local status=0
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    PREPARE=$prepare bash -euo pipefail -c '
      cd /strips
      bash scripts/deps.sh test
      . /etc/os-release
      echo "== $PRETTY_NAME: $(g++ --version | head -n 1), $(cmake --version | head -n 1)"
      package() { dpkg-query -W -f="\${Source} \${Version}" "$1"; }
      echo "== SDL 1.2: $(package libsdl1.2-dev), SDL2: $(package libsdl2-2.0-0), $(sway --version)"
      cmake --preset ci >/dev/null
      cmake --build --preset ci --parallel
      # The newest clang the release has, which warns of more than its default
      # one: everything is built with it, warnings as errors.
      clang=$(apt-cache pkgnames clang- | grep -E "^clang-[0-9]+$" | sort -V | tail -n 1)
      if [ -n "$clang" ]; then
        apt-get install -y -q --no-install-recommends "$clang" >/dev/null
        echo "== built with $($clang --version | head -n 1)"
        cmake --preset clang -B build/newest-clang -DCMAKE_C_COMPILER="$clang" \
          -DCMAKE_CXX_COMPILER="${clang/clang/clang++}" >/dev/null
        cmake --build build/newest-clang --parallel
      fi
      [ "$PREPARE" = yes ] || ctest --preset ci --parallel 4 --output-on-failure' || status=$?
  umount -l "$root/tmp" "$root/dev/shm" "$root/dev/pts" "$root/proc"
  return $status
}

mkdir -p build/releases
pids=()
for suite in "${suites[@]}"; do
  if [ "$prepare" = yes ]; then
    echo "== $suite: its chroot and the ci build there (build/releases/$suite.log)"
  else
    echo "== $suite: the ci suite in a chroot of its own (build/releases/$suite.log)"
  fi
  release "$suite" >"build/releases/$suite.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!suites[@]}"; do
  wait "${pids[$i]}" || failed+=("${suites[$i]}")
  grep -E "^== |tests passed|tests failed" "build/releases/${suites[$i]}.log" | sed "s/^/${suites[$i]}: /"
done
if [ ${#failed[@]} -gt 0 ]; then
  for suite in "${failed[@]}"; do
    tail -n 40 "build/releases/$suite.log" >&2
  done
  echo "strips: the suite failed on ${failed[*]}" >&2
  exit 1
fi
