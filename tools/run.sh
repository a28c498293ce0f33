#!/usr/bin/env bash
# Builds the magazine and starts the reader in its folder. Installs only what
# the reader and the picture viewer need to build (tools/setup.sh run); the
# benchmarks come with MRV_BENCH=ON once `tools/setup.sh bench` has run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake --preset release -DMRV_BENCH="${MRV_BENCH:-OFF}" >/dev/null
cmake --build --preset release
cd build/release/magazine
exec ./mrv
