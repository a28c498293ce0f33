#!/usr/bin/env bash
# Makes the README's pictures again, from the real program:
#   docs/images/title.png, menu.png, article.png, logo.png: screens of mrv in
#     a pseudo-terminal read through libvterm, saved as .BIN (character and
#     attribute pairs) and drawn with the VGA fonts by ansilove;
#   docs/images/picture.png: the picture viewer MRV2.DAT showing a picture
#     in sixel graphics in an xterm under Xvfb, taken with ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh images

build=build/images
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRV_BENCH=OFF >/dev/null
cmake --build "$build" --target e2e_walk_frames mrv mrv_data_file mrv_viewer_program mrv_pictures
out=docs/images
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The text screens: 80x25 ones in the 8x16 VGA font, the 80x50 menu screen in
# the 8x8 one.
"$build/tests/e2e/walk/e2e_walk_frames" "$work" >/dev/null
for name in title article logo; do
  ansilove -q -f 80x25 -c 80 -o "$out/$name.png" "$work/$name.bin"
done
ansilove -q -f 80x50 -c 80 -o "$out/menu.png" "$work/menu.bin"

# A picture: the first of the gallery, as the reader hands it to the viewer,
# in an xterm that draws sixel graphics.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
(cd "$build/magazine" && xterm -ti vt340 -geometry 100x40+0+0 -bg black -fg grey \
  -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
  -xrm 'XTerm*allowSendEvents: true' \
  -e ./MRV2.DAT -SUPPRESS -Q -M 640x480x256 MRV3.DAT) &
xterm_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$xterm_pid" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
# Taken once the picture is on the screen (many colours, not a black window)
# and two looks in a row find it the same (the last bands of sixel drawn).
last=""
for _ in $(seq 100); do
  import -window "$window" "$work/picture.png"
  colours=$(identify -format '%k' "$work/picture.png")
  now=$(identify -format '%#' "$work/picture.png")
  [ "$colours" -gt 100 ] && [ "$now" = "$last" ] && break
  last=$now
  sleep 0.2
done
cp "$work/picture.png" "$out/picture.png"
# A key ends the viewer and so the xterm; one that does not end is closed.
xdotool key --window "$window" space 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$xterm_pid" 2>/dev/null || break; sleep 0.1; done
kill "$xterm_pid" 2>/dev/null || true
wait "$xterm_pid" 2>/dev/null || true
ls -l "$out"
