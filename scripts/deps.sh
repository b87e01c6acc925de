#!/usr/bin/env bash
# Installs from Debian whatever is needed and missing: "deps.sh run" for building
# the programs, "deps.sh windows" for their Windows build, "deps.sh cross" for
# the cross-builds' chroot, "deps.sh web" for the web build, "deps.sh test"
# (the default) for the whole test suite, the Windows, cross- and web builds
# with their tests included. With --list after the set, it prints the set.
# As root it runs apt-get; otherwise it prints the command to run and fails.
set -euo pipefail

packages=(
  cmake g++ ninja-build          # the build
  libsdl1.2-dev                  # classic SDL 1.2, which the viewers are built against
)
windows=(
  g++-mingw-w64-x86-64-posix     # the Windows cross-build
  dpkg-dev                       # apt-get source unpacks SDL 1.2's Debian source with it
  make                           # SDL 1.2's own build
)
cross=(debootstrap)             # a chroot for the cross-builds
# The first of the names that this release's archive knows (or the first, where
# the archive is not known yet): a package renamed from one release to the next.
known() {
  local name
  for name in "$@"; do
    if [ -n "$(apt-cache madison "$name" 2>/dev/null)" ]; then
      echo "$name"
      return
    fi
  done
  echo "$1"
}
web=(emscripten terser)         # the web build, with its own SDL 1.2, and a minifier
case "${1:-test}" in
  windows) packages+=("${windows[@]}") ;;
  cross) packages+=("${cross[@]}") ;;
  web) packages=(cmake ninja-build "${web[@]}") ;;
  # and Wine to run them, and the browser engines with npm, which fetches axe-core
  test) packages+=("${windows[@]}" wine wine64 "${cross[@]}" "${web[@]}" chromium firefox-esr
                   "$(known webkit2gtk-driver webkitgtk-webdriver)" npm) ;;
esac
if [ "${1:-test}" = test ]; then
  packages+=(
    python3 libgtest-dev           # test drivers and unit tests
    less strace                    # the listers before a pager, and a write that fails
    libsdl2-2.0-0                  # SDL2, under the sdl12-compat test run
    xvfb xdotool libx11-dev        # the viewers' end-to-end tests in a real X server,
    openbox tmux                   # under a window manager, and without one from a terminal
    i3-wm                          # and under a tiling one
    sway grim wtype                # a Wayland compositor, its screenshots and keys,
    xwayland x11-xserver-utils     # and its X server, which xhost opens to us
    clang                          # the second compiler that must build it
    clang-tidy cppcheck clang-format valgrind  # static checks and memcheck
    lintian                        # the Debian package's checks (dpkg-dev, above, its flags)
    desktop-file-utils appstream   # and of its desktop entries and AppStream file
    debhelper blhc                 # the package as a Debian maintainer builds it
    icoutils                       # wrestool, which reads the Windows programs' resources
    libbenchmark-dev               # benchmarks
  )
fi

if [ "${2:-}" = --list ]; then  # the set by name, one a line, as the chroots are keyed by it
  printf '%s\n' "${packages[@]}" | LC_ALL=C sort -u
  exit 0
fi

# A command that another package brings serves as well (Node.js's own
# packages bring their npm, which conflicts with Debian's).
as_command=(npm)
missing=()
for package in "${packages[@]}"; do
  if [[ " ${as_command[*]} " == *" $package "* ]] && command -v "$package" >/dev/null; then
    continue
  fi
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "strips: missing packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
# apt-get fails at once while another apt or dpkg holds its lock (a desktop's
# updater, a second test command): waited for, ten minutes at the most.
apt_get() {
  local said end=$((SECONDS + 600))
  said=$(mktemp)
  until apt-get "$@" 2>"$said" >&2; do
    if ! grep -q -e 'Could not get lock' -e 'Unable to lock' "$said" || [ $SECONDS -ge $end ]; then
      cat "$said" >&2
      rm -f "$said"
      return 1
    fi
    [ -n "${waited:-}" ] || echo "strips: apt is busy elsewhere; waiting for its lock" >&2
    waited=yes
    sleep 2
  done
  cat "$said" >&2
  rm -f "$said"
}
echo "strips: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
