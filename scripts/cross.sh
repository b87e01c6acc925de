#!/usr/bin/env bash
# Cross-builds the programs with their unit and end-to-end tests for a 32-bit
# and a big-endian architecture (i386, with the viewers; s390x, the console
# programs) and runs the tests under qemu-user, in a minimal Debian chroot made
# with debootstrap from the machine's own Debian archive: the listers' bytes
# must be the native ones. The chroot is kept in the machine's cache
# (chroot-cache.sh) and reused, the builds in build/cross; this needs root
# (debootstrap, chroot, and a /proc and terminals for the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "strips: the cross-builds need root (debootstrap, chroot); run: sudo bash scripts/cross.sh" >&2
  exit 1
fi
scripts/deps.sh cross

. scripts/chroot-cache.sh
jobs=${STRIPS_PARALLEL:-$(nproc)}

# The machine's Debian archive, and its release.
mirror=$(scripts/debian-mirror.sh)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
packages=cmake,ninja-build,g++,g++-i686-linux-gnu,g++-s390x-linux-gnu,qemu-user,python3,strace
# The targets' libraries, through the chroot's own multiarch: GoogleTest for
# both, and SDL 1.2 for i386, so that the drawing and its no-allocation test
# are built there too (the two SDLs' development packages exclude each other).
targets="libgtest-dev:i386 libsdl1.2-dev:i386 libgtest-dev:s390x"
make_cross_chroot() {
  local root=$1
  debootstrap --variant=minbase --include="$packages" "$suite" "$root" "$mirror"
  chroot "$root" /bin/sh -ec "dpkg --add-architecture i386; dpkg --add-architecture s390x
    apt-get -qq update; DEBIAN_FRONTEND=noninteractive apt-get install -qq -y \
    --no-install-recommends $targets; apt-get -qq clean"
}
cached_chroot "$suite-cross" "$suite $mirror $packages $targets" make_cross_chroot

# The source as it is, beside its builds there, and a terminal and processes
# of its own for the tests; unmounted whatever happens.
work=$PWD/build/cross/strips
copy_source "$work"
enter_chroot "$root" "$work"
trap 'leave_chroot "$root"' EXIT

chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 JOBS="$jobs" \
  bash -euo pipefail -c '
cd /strips
for target in i386-linux-gnu:i686-linux-gnu:i386:qemu-i386:ON \
              "s390x-linux-gnu:s390x-linux-gnu:s390x:qemu-s390x;-L;/usr/s390x-linux-gnu:OFF"; do
  IFS=: read -r multiarch triplet processor emulator viewers <<<"$target"
  # s390x has its libraries only in the cross-compiler'"'"'s folder, named to qemu.
  echo "== $processor: the programs and their tests under ${emulator%%;*}"
  cmake -S . -B build/$processor -G Ninja -DCMAKE_SYSTEM_NAME=Linux \
    -DCMAKE_SYSTEM_PROCESSOR=$processor -DCMAKE_LIBRARY_ARCHITECTURE=$multiarch \
    -DCMAKE_C_COMPILER=$triplet-gcc -DCMAKE_CXX_COMPILER=$triplet-g++ \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$emulator" -DSTRIPS_VIEWERS=$viewers -DSTRIPS_WERROR=ON \
    >/dev/null
  cmake --build build/$processor --parallel "$JOBS"
  ctest --test-dir build/$processor --parallel "$JOBS" --output-on-failure
done
# Without an emulator the cross-build must still build, its tests to be
# listed when they run on the target.
echo "== s390x without an emulator: the build alone"
cmake -S . -B build/s390x-alone -G Ninja -DCMAKE_SYSTEM_NAME=Linux \
  -DCMAKE_SYSTEM_PROCESSOR=s390x -DCMAKE_LIBRARY_ARCHITECTURE=s390x-linux-gnu \
  -DCMAKE_C_COMPILER=s390x-linux-gnu-gcc -DCMAKE_CXX_COMPILER=s390x-linux-gnu-g++ \
  -DSTRIPS_VIEWERS=OFF -DSTRIPS_WERROR=ON >/dev/null
cmake --build build/s390x-alone --parallel "$JOBS" >/dev/null
'
