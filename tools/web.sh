#!/usr/bin/env bash
# Builds the magazine as one web page: build/web/page/index.html with the
# reader, its fonts and the magazine's files in build/web/page/mrv.js.
# Opens from disk (file://) or from any web server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
# The content is made by the native tools, as for the terminal.
cmake -S . -B build/web-content -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRV_TESTS=OFF -DMRV_BENCH=OFF >/dev/null
cmake --build build/web-content
# emcc runs its JavaScript with whichever node comes first, and finds
# its modules only where Debian keeps them.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMRV_WEB_CONTENT="$PWD/build/web-content" >/dev/null
cmake --build build/web
echo "The page: $PWD/build/web/page/index.html"
