#!/usr/bin/env bash
# Installs the Debian packages (Debian 12) that a task needs, when missing,
# and nothing it does not: no recommended packages either.
#
#   tools/setup.sh run         build and read the magazine (tools/run.sh)
#   tools/setup.sh web         build the web page (tools/web.sh)
#   tools/setup.sh webtest     build it and test it in Chromium and Firefox (tests/web/run.sh)
#   tools/setup.sh bench       build the benchmarks
#   tools/setup.sh fuzz        the fuzz targets under libFuzzer (tools/fuzz.sh)
#   tools/setup.sh package     the Debian package (tools/package.sh)
#   tools/setup.sh images      the README's pictures (tools/readme_images.sh)
#   tools/setup.sh test        all of the above and what the tests use (tools/test.sh)
#   tools/setup.sh --list P..  print the packages, install nothing
#
# Several profiles may be given; none means `test`. One line a stage; apt's
# own output goes to a log that is shown only when apt fails.
set -euo pipefail
cd "$(dirname "$0")/.."

profile_packages() {
  case "$1" in
    run)
      # The compiler and the build; the reader reads the terminal's terminfo
      # entry with libtinfo (libncurses-dev); the picture viewer draws with
      # Chafa (whose headers need GLib's), reads GIFs with giflib (the
      # painter of the gallery pictures writes them with it too) and
      # compresses its kitty images with zlib.
      echo cmake ninja-build g++ pkg-config libncurses-dev libchafa-dev libglib2.0-dev libgif-dev zlib1g-dev ;;
    web)
      # emscripten builds the page (running node), terser makes the page's
      # own script smaller, console-data holds the PC's console fonts it
      # draws with.
      profile_packages run
      echo emscripten terser console-data
      command -v node >/dev/null 2>&1 || echo nodejs ;;
    webtest)
      # The page tests run in Chromium and in Firefox ESR, driven by the
      # npm packages of tests/web/package-lock.json (a node from elsewhere
      # brings its own npm).
      profile_packages web
      echo chromium firefox-esr
      command -v npm >/dev/null 2>&1 || echo npm ;;
    bench)
      # libvterm reads the pseudo-terminal, ncurses draws the peer the
      # reader is measured against, chafa is the command the picture
      # benchmark measures the viewer against, and the many-readers
      # benchmark serves over SSH.
      profile_packages run
      echo libbenchmark-dev libvterm-dev libncurses-dev chafa openssh-server openssh-client ;;
    fuzz)
      # The fuzz build has the tests in it too: GoogleTest, libvterm, and
      # the web host's natively tested parts with the console fonts (read
      # by node).
      profile_packages run
      echo clang libclang-rt-14-dev libgtest-dev libgmock-dev libvterm-dev console-data
      command -v node >/dev/null 2>&1 || echo nodejs ;;
    package)
      # dpkg-dev reads the build flags and the libraries the programs need
      # (dpkg-deb is in every Debian); lintian checks the package.
      profile_packages run
      echo dpkg-dev lintian ;;
    images)
      # The README's pictures: the reader built with its tests (the walk
      # saves the screens), ansilove draws them with the VGA fonts, and the
      # picture is taken from an xterm under Xvfb with ImageMagick, its
      # window found with xdotool. The tests' build needs GoogleTest,
      # libvterm and, for the web host's native tests, node and the console
      # fonts.
      profile_packages run
      echo libgtest-dev libgmock-dev libvterm-dev console-data ansilove xterm xvfb imagemagick xdotool
      command -v node >/dev/null 2>&1 || echo nodejs ;;
    test)
      profile_packages webtest
      profile_packages bench
      profile_packages fuzz
      profile_packages package
      # The unit and end-to-end tests.
      echo libgtest-dev libgmock-dev libvterm-dev
      # The terminals the smoke test of tests/terminals starts.
      if [ -f tests/terminals/packages.txt ]; then
        sed -e 's/#.*//' tests/terminals/packages.txt | tr -s ' \t' '\n'
      fi ;;
    *)
      echo "tools/setup.sh: no profile \"$1\" (run, web, webtest, bench, fuzz, package, images, test)" >&2
      return 2 ;;
  esac
}

list=0
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
[ $# -gt 0 ] || set -- test
wanted=()
for profile in "$@"; do
  words=$(profile_packages "$profile") || exit 2
  wanted+=($words)
done
wanted=($(printf "%s\n" "${wanted[@]}" | sort -u))
if [ $list = 1 ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

# The Linux console of the smoke test (tests/terminals/run.sh) boots a
# Debian kernel in QEMU: the image of the package linux-image-amd64 stands
# for, unpacked into build/smoke-kernel/ and not installed (an installed
# kernel would run the machine's boot hooks). Fetched once.
smoke_kernel() {
  local dir=build/smoke-kernel package tmp
  case " $* " in *" test "*) ;; *) return 0 ;; esac
  compgen -G "$dir/boot/vmlinuz-*" >/dev/null && return 0
  kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*\)/\1/p' | head -1
  }
  package=$(kernel_package)
  # (No package lists yet: read them, where this runs as root.)
  if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
    apt-get update >/dev/null 2>&1 && package=$(kernel_package)
  fi
  tmp=$(mktemp -d)
  # (apt's own user fetches into the folder.)
  chmod 777 "$tmp"
  if [ -n "$package" ] && (cd "$tmp" && apt-get download "$package" >/dev/null 2>&1) &&
    mkdir -p "$dir" && dpkg-deb --fsys-tarfile "$tmp"/*.deb | tar -x -C "$dir" --wildcards './boot/vmlinuz-*'; then
    echo "setup: the smoke test's kernel: $(basename "$dir"/boot/vmlinuz-*) in $dir"
  else
    echo "setup: could not fetch the smoke test's kernel (${package:-linux-image-amd64}); the Linux console is skipped" >&2
  fi
  rm -rf "$tmp"
}

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup ($*): all ${#wanted[@]} packages present"
  smoke_kernel "$@"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || {
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  }
  sudo_cmd=(sudo)
fi
log_dir=${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/morvane
mkdir -p "$log_dir" 2>/dev/null || log_dir=${TMPDIR:-/tmp}
log=$log_dir/setup-apt.log
: >"$log"

# Runs apt quietly into the log; on failure shows the whole log.
apt_step() {
  local what=$1
  shift
  echo "setup: $what"
  if ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" "$@" >>"$log" 2>&1 </dev/null; then
    echo "setup: failed: $what; apt said (also in $log):" >&2
    cat "$log" >&2
    exit 1
  fi
}

# A server the tests start on their own port need not run on the machine's:
# when openssh-server comes new, its service is neither started now nor
# enabled at boot (the package would do both).
new_sshd=0
for p in "${missing[@]}"; do [ "$p" = openssh-server ] && new_sshd=1; done
policy=/usr/sbin/policy-rc.d
made_policy=0
if [ $new_sshd = 1 ] && [ ! -e $policy ]; then
  printf '#!/bin/sh\n# tools/setup.sh: no service starts while it installs\nexit 101\n' |
    "${sudo_cmd[@]}" tee $policy >/dev/null
  "${sudo_cmd[@]}" chmod 755 $policy
  made_policy=1
  trap '"${sudo_cmd[@]}" rm -f $policy' EXIT
fi

apt_step "reading Debian's package lists (apt-get update)" apt-get update
# The .deb files it fetches are not kept (apt-get keeps them by default).
apt_step "installing ${#missing[@]} packages for $*: ${missing[*]}" \
  apt-get install -y --no-install-recommends -o APT::Keep-Downloaded-Packages=false "${missing[@]}"
if [ $new_sshd = 1 ]; then
  # systemctl works on the unit files whether or not systemd runs (in a
  # container or chroot too). Without systemd, the package's own helper
  # enabled the unit for a systemd to come; it takes it back the same way
  # (it works only on behalf of a package, hence the package's name).
  if command -v systemctl >/dev/null 2>&1; then
    "${sudo_cmd[@]}" systemctl disable ssh.service >>"$log" 2>&1 || true
  elif command -v deb-systemd-helper >/dev/null 2>&1; then
    "${sudo_cmd[@]}" env DPKG_MAINTSCRIPT_PACKAGE=openssh-server \
      deb-systemd-helper disable ssh.service >>"$log" 2>&1 || true
  fi
  if [ $made_policy = 1 ]; then
    echo "setup: sshd (for the SSH tests) left stopped and off at boot: systemctl enable --now ssh turns it on"
  else
    echo "setup: sshd (for the SSH tests) left off at boot: systemctl enable --now ssh turns it on"
  fi
fi
smoke_kernel "$@"
echo "setup: done (apt's log: $log)"
