#!/usr/bin/env bash
# Builds the magazine and starts the reader in its folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRV_TESTS=OFF >/dev/null
cmake --build build/release
cd build/release/magazine
exec ./mrv
