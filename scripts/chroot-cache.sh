# The chroots of other releases and architectures, kept between runs and
# clones in a cache folder of the machine: $STRIPS_CACHE, or /var/cache/strips
# (root's, as they need root). Sourced by cross.sh and releases.sh.
#
# Each chroot is named by what makes it (release, architecture, archive and
# the packages it needs), so that a changed package set makes a new one and
# an unchanged one is only brought up to date with apt. One being made, or
# one whose update fails, is made again. A lock keeps two test commands from
# changing one under each other. Clearing the cache: rm -rf /var/cache/strips.

strips_cache=${STRIPS_CACHE:-/var/cache/strips}

# cached_chroot NAME TEXT MAKE: sets root to the chroot named NAME and TEXT,
# ready and locked until this shell ends. MAKE ROOT makes a new one in ROOT.
cached_chroot() {
  local name=$1 text=$2 make=$3 key lock
  key=$(printf '%s\n' "$text" | sha256sum | cut -c 1-12)
  mkdir -p "$strips_cache/chroots"
  root=$strips_cache/chroots/$name-$key
  exec {lock}>"$root.lock"
  flock -w 3600 "$lock" || { echo "strips: $root is locked by another run" >&2; return 1; }
  if [ -f "$root/.strips-ready" ]; then
    echo "strips: $root: kept from an earlier run, brought up to date" >&2
    if chroot "$root" /bin/sh -ec 'export DEBIAN_FRONTEND=noninteractive
        apt-get -qq update && apt-get -qq -y dist-upgrade && apt-get -qq clean' \
        >>"$root.log" 2>&1; then
      return 0
    fi
    tail -n 20 "$root.log" >&2
    echo "strips: $root could not be brought up to date; making it again" >&2
  fi
  forget_older_chroots "$name" "$root"
  umount_below "$root"
  rm -rf "$root" && mkdir -p "$root"
  echo "strips: making $root (log: $root.log)" >&2
  if ! "$make" "$root" >"$root.log" 2>&1; then
    tail -n 30 "$root.log" >&2
    echo "strips: $name: no chroot could be made" >&2
    return 1
  fi
  echo "$text" >"$root/.strips-ready"
}

# Removes the chroots of the same name made for another package set, unless a
# run uses them now.
forget_older_chroots() {
  local name=$1 keep=$2 other lock
  for other in "$strips_cache/chroots/$name"-*.lock; do
    other=${other%.lock}
    [ -e "$other.lock" ] && [ "$other" != "$keep" ] || continue
    exec {lock}>"$other.lock"
    if flock -n "$lock"; then
      umount_below "$other"
      rm -rf "$other" "$other.log" "$other.lock"
    fi
    exec {lock}>&-
  done
}

# Unmounts whatever an interrupted run left mounted inside a chroot.
umount_below() {
  local mounted
  mounted=$(awk -v root="$1/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r)
  [ -z "$mounted" ] || echo "$mounted" | xargs -r umount -l
}

# enter_chroot ROOT WORK: mounts what the tests need in ROOT (processes,
# terminals, shared memory and a /tmp of its own, as on a desktop) and the
# clone's folder WORK on /strips; leave_chroot ROOT unmounts them again.
enter_chroot() {
  local root=$1 work=$2
  mkdir -p "$work" "$root/strips" "$root/dev/shm"
  mount --bind "$work" "$root/strips"
  mount -t proc proc "$root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount -t tmpfs tmpfs "$root/dev/shm"
  mount -t tmpfs tmpfs "$root/tmp"
}

leave_chroot() {
  umount_below "$1"
}

# Copies the source as it is, without its builds, into WORK, over the builds
# there, which stay up to date.
copy_source() {
  local work=$1
  mkdir -p "$work"
  find "$work" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
  tar -c --exclude=./build --exclude=./.git -f - . | tar -x -C "$work" -f -
}
