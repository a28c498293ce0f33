#!/usr/bin/env bash
# Builds the magazine and starts the reader in its folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
cd build/release/magazine
exec ./mrv
