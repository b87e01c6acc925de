#!/usr/bin/env bash
# Fetches axe-core, the accessibility checker that the web tests run on every
# page, from npm at the version pinned here, into build/axe-core, and prints
# the path of its script. npm checks the package against the registry's
# integrity hash; an earlier fetch of the same version is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
version=4.14.1
folder=build/axe-core/$version
script=$folder/node_modules/axe-core/axe.min.js
if [ ! -f "$script" ]; then
  command -v npm >/dev/null ||
    { echo "strips: npm is missing; install it with: sudo apt-get install npm" >&2; exit 1; }
  mkdir -p "$folder"
  npm install --prefix "$folder" --no-save --no-audit --no-fund --no-package-lock \
    --ignore-scripts "axe-core@$version" >&2
fi
ls -d "$PWD/$script"
