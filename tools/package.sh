#!/usr/bin/env bash
# Builds the Debian package of the reader, build/package/mrv_VERSION_ARCH.deb:
# mrv in /usr/bin, the magazine folder (the content file, the picture viewer
# MRV2.DAT and the pictures) in /usr/lib/morvane, the manual pages mrv(1) and
# MRV2.DAT(1), and the copyright file (docs/PACKAGING.md).
#
#   tools/package.sh [--check] [BUILD_DIR]
#
# --check then runs lintian on it (any error fails), unpacks it with
# dpkg-deb -x into a scratch folder and starts mrv from there: --version, and
# the title prompt in a pseudo-terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
build=${1:-build/package}
tools/setup.sh package
umask 022

version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
# The same bytes from the same commit: the commit's time stands for "now".
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

# Debian's hardening and optimisation flags, as a package build uses them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$PWD=."
ldflags=$(dpkg-buildflags --get LDFLAGS)
echo "package: building the reader for /usr in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRV_TESTS=OFF -DMRV_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DMRV_MAGAZINE_INSTALL_DIR=lib/morvane \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build"

root=$build/root
rm -rf "$root"
DESTDIR=$PWD/$root cmake --install "$build" >/dev/null
# The symbols are dropped as Debian's packages drop them.
for f in "$root/usr/bin/mrv" "$root/usr/lib/morvane/MRV2.DAT"; do
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f"
done
man=$root/usr/share/man/man1
doc=$root/usr/share/doc/mrv
mkdir -p "$doc" "$root/DEBIAN"
# cmake --install put the manual pages in place; Debian keeps them gzipped.
for page in "$man"/*.1; do
  gzip -9n "$page"
done
cp packaging/debian/copyright "$doc/copyright"
date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" packaging/debian/changelog.in | gzip -9n >"$doc/changelog.gz"
chmod -R u=rwX,go=rX "$root"
chmod 755 "$root/usr/bin/mrv" "$root/usr/lib/morvane/MRV2.DAT"

# The libraries the two programs link against, as dpkg-shlibdeps reads them
# off the programs (it wants a source package's control file to stand in).
shlibs=$build/shlibs
mkdir -p "$shlibs/debian"
printf 'Source: mrv\n\nPackage: mrv\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "-e$PWD/../root/usr/bin/mrv" \
  "-e$PWD/../root/usr/lib/morvane/MRV2.DAT" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no libraries" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" packaging/debian/control.in >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

# Every file dated at the commit, so the same commit gives the same package.
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb=$build/mrv_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "package: $deb ($(stat -c %s "$deb") bytes)"
[ $check = 1 ] || exit 0

work=$(mktemp -d "${TMPDIR:-/tmp}/mrv-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

# lintian: every tag is shown, an error fails. Its temporary files (it
# leaves a database of the ELF files behind) go to a scratch folder, and
# as root it is told that root is meant (it reads nothing but the package).
echo "package: lintian"
allow_root=()
[ "$(id -u)" -ne 0 ] || allow_root=(--allow-root)
mkdir "$work/lintian"
TMPDIR=$work/lintian lintian "${allow_root[@]}" --fail-on error --info "$deb"

# Unpacked anywhere, mrv finds its magazine beside its own bin/ folder.
scratch=$work/unpacked
mkdir "$scratch"
dpkg-deb -x "$deb" "$scratch"
mrv=$scratch/usr/bin/mrv
echo "package: $("$mrv" --version), unpacked in $scratch"
"$mrv" --help | grep -q "$scratch/usr/lib/morvane" || {
  echo "package: mrv --help does not name the unpacked magazine folder:" >&2
  "$mrv" --help >&2
  exit 1
}
# The title prompt, from a folder without the magazine, in an 80x50
# pseudo-terminal; N leaves at once.
screen=$scratch/screen
(sleep 3; printf N) | (cd / && TERM=xterm-256color timeout 30 script -qfec \
  "stty rows 50 cols 80; exec '$mrv'" /dev/null) >"$screen" 2>&1 || true
if ! grep -q "Yer' Choice:" "$screen" || grep -q "not found" "$screen"; then
  echo "package: the unpacked mrv did not reach the title prompt; it wrote:" >&2
  cat -v "$screen" >&2
  exit 1
fi
echo "package: the unpacked mrv reached the title prompt"
