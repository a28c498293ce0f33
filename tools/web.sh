#!/usr/bin/env bash
# Builds the magazine as one web page: build/web/page/index.html with the
# reader, its fonts and the magazine's files in build/web/page/mrv.js.
# Opens from disk (file://) or from any web server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh web
# The content is made by the native tools, as for the terminal; a native
# build that has it already can be named in MRV_WEB_CONTENT.
content="${MRV_WEB_CONTENT:-}"
if [ -z "$content" ]; then
  content="$PWD/build/web-content"
  cmake -S . -B "$content" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRV_TESTS=OFF -DMRV_BENCH=OFF >/dev/null
  cmake --build "$content"
fi
# emcc runs its JavaScript with whichever node comes first, and finds
# its modules only where Debian keeps them.
export NODE_PATH=/usr/share/nodejs
emcmake cmake --preset web -DMRV_WEB_CONTENT="$(realpath "$content")" >/dev/null
cmake --build --preset web
echo "The page: $PWD/build/web/page/index.html"
