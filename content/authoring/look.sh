#!/usr/bin/env bash
# Plays .ANS files through the build's mrv_ans2pic (the reader's own ANSI
# driver) and renders what the screen shows as PNG files beside them in
# $LOOK_DIR (default /tmp/mrv-look). Authoring only.
#   look.sh BUILD_DIR ROWS FILE.ANS...
set -euo pipefail
build=$1 rows=$2
shift 2
out=${LOOK_DIR:-/tmp/mrv-look}
mkdir -p "$out"
here=$(dirname "$0")
for f in "$@"; do
  stem=$(basename "${f%.*}")
  "$build/tools/mrv_ans2pic" bin "$rows" "$f" "$out/$stem.BIN"
  python3 "$here/preview.py" png "$out/$stem.BIN" "$out/$stem.png"
  echo "$out/$stem.png"
done
