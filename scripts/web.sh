#!/usr/bin/env bash
# Builds the four programs for web pages with Debian's Emscripten, warnings as
# errors, and puts the site together in build/web/: index.html, a page per
# program with its .js and .wasm, and the page's script and style. Any static
# web server serves it, as in
#   python3 -m http.server -d build/web -b 127.0.0.1
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
# Debian's Emscripten runs its JavaScript tools with the machine's node, which
# finds Debian's node modules only here.
export NODE_PATH=/usr/share/nodejs
rm -rf build/web
cmake --preset web >/dev/null
cmake --build --preset web --parallel "${STRIPS_PARALLEL:-$(nproc)}" >&2
ls -d "$PWD/build/web"
