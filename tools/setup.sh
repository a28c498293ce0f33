#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# The build, the unit and end-to-end tests (libvterm reads the pseudo-terminal).
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev)
# The fuzz targets under libFuzzer.
packages+=(clang libclang-rt-14-dev)
# openssh-server and openssh-client: the test that serves the magazine over SSH;
# libncurses-dev: libtinfo, with which the reader reads the terminal's terminfo
# entry, and the curses program the benchmarks measure the reader against.
packages+=(openssh-server openssh-client libncurses-dev)
# libchafa-dev (with libglib2.0-dev, which its headers need) and libgif-dev: the
# picture viewer draws with Chafa and reads GIF files with giflib (the painter
# of the gallery pictures writes them with it too); zlib1g-dev: the viewer
# compresses its kitty images; chafa: the command the picture benchmark
# measures the viewer against.
packages+=(libchafa-dev libglib2.0-dev libgif-dev zlib1g-dev chafa)
# The web page: emscripten builds it, console-data holds the PC's console
# fonts it draws with, and its tests run in Chromium.
packages+=(emscripten console-data chromium)
# npm installs the page tests' driver (tests/web/package-lock.json); a
# machine whose node came from elsewhere brings its own npm.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
