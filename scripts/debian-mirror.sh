#!/usr/bin/env bash
# Prints the first Debian archive that the machine's apt names, from which the
# chroots of the cross-builds and of the other releases are made.
set -euo pipefail
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' \
  /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || { echo "strips: the machine's apt names no Debian archive" >&2; exit 1; }
echo "$mirror"
