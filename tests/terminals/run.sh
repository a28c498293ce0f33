#!/usr/bin/env bash
# The reader in real terminals: each terminal of the list is started on a
# display of its own under Xvfb, with the shell's screen of inside.sh, and
# driven with xdotool as a reader would drive it:
#   highlight moves and an article's page steps, watched by screenshots back
#   to back, never show part of a frame;
#   every screen the walk stops at (the title, the menu screen with each
#   menu open and a highlight moved, an article's two pages, a logo, a
#   picture drawn in cells) is, pixel for pixel, what the same terminal
#   shows for the same cells written plainly (look plain: every cell
#   written, no repeat, no erase, no cursor shortcut), drawn after the walk
#   in the same window: a shortcut of the reader's that the terminal did
#   not carry out shows as a difference;
#   a picture of the gallery is shown, and still shown until a key;
#   the pointer moved over the open menu box without a click opens nothing;
#   a click on entry 3 of Logos opens entry 3 (the logo that Enter on it opens),
#   with the pointer moved there first, and moved there from entry 4 and
#   pressed at once (the move and the press in one read), and a notch of the
#   wheel each way reported as SGR 65 and 64, but inside GNU screen, where
#   the reader reports no mouse so that Esc works;
#   Esc leaves (the closing picture, then the farewell lines);
#   the shell's screen is as it was, with the farewell lines once below it
#   (inside GNU screen, which has no alternate screen as it comes, mosh and
#   the Linux console, the farewell lines once).
# The places beside the terminals: tmux, mosh (server and client on
# 127.0.0.1) and SSH (a loopback sshd of the run's own, which needs root),
# each inside xterm; inside tmux the pane's cells (capture-pane) must also
# be the cells meant. The Linux console runs in QEMU (console-init.sh, a
# kernel from tools/setup.sh), driven through QEMU's monitor, without the
# clicks (no mouse reaches it), its picture drawn only with glyphs its font
# has.
# What the reader wrote is read back through libvterm (look text), what the
# terminal shows from its screenshots (look picture/bands/same/differ). Every
# wait is for a condition (a whole frame, the same two screenshots running),
# with a generous limit for a busy machine.
#
#   tests/terminals/run.sh [BUILD|MAGAZINE] [TERMINAL...]
# BUILD is a build tree holding magazine/ (build/test by default), or the
# magazine folder itself; TERMINAL is any of the names below (all by
# default). Each terminal ends on a line PASS, FAIL (with the check that
# failed) or SKIP (with why); the screenshots and both sides' bytes stay in
# BUILD/terminals/NAME/ (BUILD/terminals-posix/NAME/ when the locale is not
# UTF-8: the stage runs in both). The status is 1 when any terminal failed.
# MRV_SMOKE_TIMEOUT (seconds, 60 by default) is the limit of each wait;
# MRV_SMOKE_MOVES (20) how many pairs of highlight moves and of page steps
# the screenshots watch; MRV_SMOKE_KNOWN names terminals where the reader
# is known to draw other than it meant: there a difference is shown as
# KNOWN and fails nothing.
# Checks read "all of these || the fault", never as if-then-else.
# shellcheck disable=SC2015
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
all_terminals=(xterm konsole mlterm alacritty urxvt foot screen tmux mosh ssh console)
timeout=${MRV_SMOKE_TIMEOUT:-60}
moves=${MRV_SMOKE_MOVES:-20}

arg=${1:-build/test}
[ $# -gt 0 ] && shift
if [ -x "$arg/magazine/mrv" ]; then
  build=$(cd "$arg" && pwd) magazine=$build/magazine
elif [ -x "$arg/mrv" ]; then
  magazine=$(cd "$arg" && pwd) build=$(cd "$arg/.." && pwd)
else
  echo "run.sh: no magazine with mrv in $arg or $arg/magazine" >&2
  exit 2
fi
look=${MRV_SMOKE_LOOK:-$build/tests/terminals/mrv_smoke_look}
if [ ! -x "$look" ]; then
  echo "run.sh: no $look (build the target mrv_smoke_look)" >&2
  exit 2
fi
terminals=("$@")
[ ${#terminals[@]} -eq 0 ] && terminals=("${all_terminals[@]}")
# The locale the terminals and the reader run in: a UTF-8 one, or another
# (the POSIX locale, LANG unset), where a terminal may show one byte a
# cell; each has its own results.
charmap=$(locale charmap 2>/dev/null)
results=$build/terminals
[ "$charmap" = UTF-8 ] || results=$build/terminals-posix
mkdir -p "$results"

# --- what a terminal needs -------------------------------------------------

# The programs each terminal's run needs beside the driver's own.
needs() {
  case $1 in
    xterm) echo xterm ;;
    konsole) echo konsole ;;
    mlterm) echo mlterm ;;
    alacritty) echo alacritty ;;
    urxvt) echo urxvt ;;
    foot) echo foot weston ;;
    screen) echo xterm screen ;;
    tmux) echo xterm tmux ;;
    mosh) echo xterm mosh-server mosh-client ;;
    ssh) echo xterm /usr/sbin/sshd ssh ssh-keygen ;;
    console) echo qemu-system-x86_64 /bin/busybox script ;;
    *) return 1 ;;
  esac
}

# --- one terminal ----------------------------------------------------------

# Everything below runs in the subshell of one terminal (smoke_one), with
# name, work, wid, rows, cols and the cell geometry set as it goes.

# A fault that the walk can go on after: named now, the terminal failed at
# the end.
faults=0
fault() {
  echo "FAIL $name: $*"
  faults=$((faults + 1))
}

# A difference from what the reader meant: a fault, but in a terminal of
# known_differences (where the reader is known to draw wrong, and the fix
# has not come yet), where it is named and counted only.
read -ra known_differences <<<"${MRV_SMOKE_KNOWN-}"
known=0
differs() {
  local k
  for k in "${known_differences[@]}"; do
    if [ "$k" = "$name" ]; then
      echo "KNOWN $name: $*"
      known=$((known + 1))
      return
    fi
  done
  fault "$@"
}

fail() {
  [ -n "${rows:-}" ] && [ -s "$work/out.log" ] && text >"$work/last-screen.txt"
  [ -s "$work/out.log" ] && describe
  echo "FAIL $name: $*"
  echo "     (screenshots and bytes in $work)"
  exit 1
}

# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; fails
# with WHAT after SECONDS.
wait_for() {
  local limit=$1 what=$2
  shift 2
  local end=$((SECONDS + limit))
  until "$@" >/dev/null; do
    [ $SECONDS -ge $end ] && fail "$what"
    sleep 0.2
  done
}

shot() {
  if [ "$name" = console ]; then
    monitor screendump "$1.part" && mv "$1.part" "$1"
  else
    import -window "$wid" -depth 8 ppm:"$1" 2>/dev/null
  fi
}

# settled FILE [--moving] [X Y W H...]: a whole frame: two screenshots in a
# row the same, and nothing written in between. Leaves it in FILE, and how
# many bytes had been written in FILE.at. With rectangles, the screenshots
# need not agree in those (a blinking cursor, a row that pulses in colour);
# --moving: bytes may come (those of the pulsing row).
settled() {
  local file=$1 size moving=
  shift
  [ "${1:-}" = --moving ] && moving=1 && shift
  size=$(stat -c %s "$work/out.log" 2>/dev/null || echo 0)
  shot "$work/a.ppm" || return 1
  sleep 0.3
  shot "$work/b.ppm" || return 1
  [ -n "$moving" ] || [ "$size" = "$(stat -c %s "$work/out.log" 2>/dev/null || echo 0)" ] || return 1
  if [ $# -gt 0 ]; then
    "$look" differ "$work/a.ppm" "$work/b.ppm" 0 0 "$WIDTH" "$HEIGHT" "$@" >/dev/null || return 1
  else
    cmp -s "$work/a.ppm" "$work/b.ppm" || return 1
  fi
  mv "$work/b.ppm" "$file"
  echo "$size" >"${file%.ppm}.at"
}

# The shell's screen: the same over 2 s, for a terminal that shows a passing
# notice of its own when it starts (konsole's size).
shell_settled() {
  settled "$work/shell-first.ppm" || return 1
  sleep 2
  settled "$1" && cmp -s "$work/shell-first.ppm" "$1"
}

text() { "$look" text "$work/out.log" "$rows" "$cols"; }
# The same text twice in a row, left in FILE: a whole logo (whose prompt
# pulses in colour, so its screenshots never agree).
text_settled() {
  text >"$work/t1.txt"
  sleep 0.3
  text >"$1"
  cmp -s "$work/t1.txt" "$1"
}
# (grep reads to the end: with pipefail an early exit would fail the pipe.)
shows() { text | grep -F -- "$1" >/dev/null; }
find_text() { "$look" find "$work/out.log" "$rows" "$cols" "$1"; }

# The viewer among the processes under inside.sh (on the Linux console, as
# its machine last told).
viewer_running() {
  if [ "$name" = console ]; then
    [ "$(grep -a '^viewer' "$work/console.log" | tail -1)" = "viewer 1" ]
    return
  fi
  local p
  for p in $(descendants "$(cat "$work/pid")"); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = MRV2.DAT ] && return 0
  done
  return 1
}
descendants() {
  local p
  for p in $(pgrep -P "$1"); do
    echo "$p"
    descendants "$p"
  done
}

keys() {
  if [ "$name" = console ]; then
    local key
    for key in "$@"; do
      case $key in
        Return) key=ret ;; Escape) key=esc ;; space) key=spc ;; Next) key=pgdn ;; Prior) key=pgup ;;
        Down | Up | Right | Left) key=${key,,} ;;
      esac
      monitor sendkey "$key"
    done
  else
    xdotool key --delay 120 "$@"
  fi
}

# The pointer to the middle of a cell (1-based).
point() {
  xdotool mousemove --window "$wid" $((padx + ($1 - 1) * cw + cw / 2)) $((pady + ($2 - 1) * ch + ch / 2))
}

rest_pointer() {
  point $((cols - 1)) "$rows"
  sleep 0.1
  point "$cols" "$rows"
}

# A picture on the screen: the viewer running, a whole frame drawn by it,
# black above and below a picture of some colours (a text screen has a few).
picture_shown() {
  viewer_running || return 1
  settled "$1" || return 1
  local colours surround
  read -r _ colours _ surround _ < <("$look" picture "$1")
  [ "$colours" -ge "$(least_picture_colours)" ] && [ "$surround" -le 16 ]
}

# A picture shows 32 colours at least, but where the viewer draws colour
# blocks in 16 (GNU screen, mosh, the Linux console), 5: a gallery picture
# on the Linux console showed 7, as many as its menu screen.
least_picture_colours() {
  if viewer_draws_cells && [ "$(colours "$work/viewer-now.log")" = 16 ]; then
    echo 5
  else
    echo 32
  fi
}

# Whether the viewer now running draws its picture in cells (no sixel or
# kitty image among its bytes); its bytes left in viewer-now.log.
viewer_draws_cells() {
  local viewer
  viewer=$(grep -abo $'\e\[?25\$p' "$work/out.log" | tail -1 | cut -d: -f1)
  tail -c +$((${viewer:-0} + 1)) "$work/out.log" >"$work/viewer-now.log"
  ! grep -qaE $'\eP[0-9;]*q|\e_Ga=T' "$work/viewer-now.log"
}

# After a click on entry 3 of Logos: its logo, the same as Enter opened,
# then a key back to the menu screen.
click_opens_entry_3() {
  local what=$1 file=$2
  wait_for "$timeout" "$what opened nothing" shows "PRESS A KEY"
  wait_for "$timeout" "the logo did not settle" text_settled "$work/$file.txt"
  shot "$work/$file.ppm"
  cmp -s "$work/logo3.txt" "$work/$file.txt" ||
    fault "$what opened another entry ($file.txt, not logo3.txt; the reports in in.log)"
  keys space
  wait_for "$timeout" "a key did not leave the logo" menu_shows "by Krait [Opal]"
}

# How many times the viewer has started: its first query.
viewer_starts() { grep -aoF $'\e[?25$p' "$work/out.log" | wc -l; }
viewer_started_since() { [ "$(viewer_starts)" -gt "$1" ]; }

# Waits for the picture the viewer started after STARTS earlier ones to be
# shown, still shown a whole frame later; a fault when the viewer ended
# before (a reply taken for a key) or the picture never came.
await_picture() {
  local file=$1 starts=$2 end=$((SECONDS + timeout))
  until picture_shown "$file" >/dev/null; do
    if viewer_started_since "$starts" && ! viewer_running; then
      fault "the picture ended by itself, without a key (the viewer's bytes and the terminal's answers in out.log and in.log)"
      return 1
    fi
    if [ $SECONDS -ge $end ]; then
      fault "no picture within ${timeout} s"
      return 1
    fi
    sleep 0.2
  done
  settled "${file%.ppm}-again.ppm" && cmp -s "$file" "${file%.ppm}-again.ppm" && viewer_running || {
    fault "the picture did not stay until a key"
    return 1
  }
}

# The menu screen is drawn on black: a terminal that erases without its
# current colour (no bce) shows its own background instead.
menu_on_black() {
  local background
  background=$("$look" picture "$1" | sed -n 's/.*background \([0-9a-f]*\).*/\1/p')
  [ $((16#${background:0:2})) -le 48 ] && [ $((16#${background:2:2})) -le 48 ] &&
    [ $((16#${background:4:2})) -le 48 ] ||
    fault "the menu screen stands on #$background, not black (cells erased in the terminal's own background: menu.ppm)"
}

# A whole frame unlike the one in OTHER, left in FILE.
settled_unlike() { settled "$1" && ! cmp -s "$1" "$2"; }
# A whole frame showing the first of the two states, FIRST and SECOND (as
# look which tells them apart), left in FILE.
settled_as_first() {
  settled "$1" && [ "$("$look" which 0 0 "$WIDTH" "$HEIGHT" "$2" "$3" -- "$1" | cut -d' ' -f2)" = 1 ]
}

# watch_moves WHAT LABEL FORWARD BACK [counted]: from a whole frame (left in
# WHAT-1.ppm), FORWARD leads to a second state (WHAT-2.ppm); then BACK and
# FORWARD in turn, $moves times, and BACK, one key each, while screenshots
# are taken back to back. Every screenshot must show one of the two states whole
# (look which: within a few pixels of one of them), never a frame partly
# drawn; those that showed something else are kept in WHAT/. With
# "counted", such screenshots are counted and kept but are no fault (a
# terminal that redraws the reader's frames in writes of its own). Ends on
# the first state.
watch_moves() {
  local what=$1 label=$2 forward=$3 back=$4 counted=${5:-} shots=$work/$1 shooter torn
  local first=$work/$1-1.ppm second=$work/$1-2.ppm
  wait_for "$timeout" "the screen did not settle before the $label" settled "$first"
  keep "$what-1"
  keys "$forward"
  wait_for "$timeout" "$forward changed nothing" settled_unlike "$second" "$first"
  keep "$what-2"
  mkdir -p "$shots"
  (
    n=0
    while [ ! -e "$shots/stop" ]; do
      shot "$shots/$n.ppm"
      n=$((n + 1))
    done
  ) &
  shooter=$!
  # shellcheck disable=SC2046 # the keys, as words
  xdotool key --delay 30 $(for _ in $(seq "$moves"); do echo "$back" "$forward"; done) "$back"
  sleep 0.3
  touch "$shots/stop"
  wait "$shooter"
  local taken=("$shots"/*.ppm)
  if [ ! -e "${taken[0]}" ]; then
    fault "no screenshot could be taken during the $label"
    return
  fi
  "$look" which 0 0 "$WIDTH" "$HEIGHT" "$first" "$second" -- "${taken[@]}" >"$work/$what.txt"
  torn=$(awk '$2 == 0' "$work/$what.txt" | wc -l)
  awk '$2 != 0 { print $1 }' "$work/$what.txt" | xargs rm -f --
  echo "     $name: $((2 * moves + 1)) $label, $(wc -l <"$work/$what.txt") screenshots, $torn showing part of a frame"
  [ "$torn" -eq 0 ] || [ "$counted" = counted ] ||
    fault "$torn screenshots during $label show part of a frame ($what/, $what.txt)"
  wait_for "$timeout" "$back did not bring the first state back" \
    settled_as_first "$work/$what-back.ppm" "$first" "$second"
}

# --- what the reader meant --------------------------------------------------

# keep KEY [PULSING]: the screen on show (a whole frame) is one the reader
# meant: after the walk, the same cells are drawn again in the same window
# from the plainest stream (look plain), and the two screenshots must agree
# to the pixel (but for the pointer, a cursor the reader shows, and the row
# of the text PULSING, which changes colour by itself). A shortcut of the reader's that the
# terminal did not carry out shows as a difference. Inside tmux the pane's
# cells are read too, and must be the cells meant. Both screenshots are
# taken after the terminal has painted its whole window anew (repaint):
# xterm paints each write's glyphs over what it painted before, so that the
# edges of a glyph drawn in one write differ by a shade from the same
# glyph painted whole.
meant=()
keep() {
  local key=$1 pulsing=${2:-} masks="" at
  if [ -n "$pulsing" ]; then
    # (A few pixels over: a terminal's margin need not split evenly.)
    at=$(find_text "$pulsing") && masks="--moving 0 $((pady + (${at% *} - 1) * ch - 4)) $WIDTH $((ch + 8))"
  fi
  masks+=" $(cursor_cell "$(stat -c %s "$work/out.log")")"
  echo "$masks" >"$work/meant-$key.masks"
  [ "$name" = console ] || repaint
  # shellcheck disable=SC2086 # the rectangles, as words
  wait_for "$timeout" "the screen $key did not settle after a repaint" settled "$work/meant-$key.ppm" $masks
  [ -n "$pulsing" ] && stat -c %s "$work/out.log" >"$work/meant-$key.at"
  [ "$name" = console ] ||
    xdotool getmouselocation --shell | sed -n 's/^\([XY]\)=/pointer_\1=/p' >"$work/meant-$key.pointer"
  meant+=("$key")
  [ "$name" = tmux ] && pane_is_meant "$key"
  return 0
}

# The whole window painted anew from the terminal's cells: unmapped and
# mapped again.
repaint() {
  xdotool windowunmap --sync "$wid" && xdotool windowmap --sync "$wid"
}

# The tmux pane's cells against the cells the reader's bytes meant.
pane_is_meant() {
  TMUX_TMPDIR=$work/run tmux -L smoke capture-pane -e -p -N >"$work/meant-$1.capture" &&
    "$look" cells "$work/out.log" "$rows" "$cols" "$(cat "$work/meant-$1.at")" "$work/meant-$1.capture" \
      >"$work/meant-$1.cells" ||
    differs "the tmux pane's cells are not those meant on the screen $1 ($(tail -1 "$work/meant-$1.cells"); meant-$1.cells)"
}

# The rectangle of the cursor's cell where the reader shows it, after the
# first BYTES of its output (the plain drawing hides it, and it may blink).
# Two pixels over each side: a terminal's margin need not split evenly.
cursor_cell() {
  local cursor
  cursor=$("$look" cursor "$work/out.log" "$rows" "$cols" "$1") &&
    echo "$((padx + (${cursor#* } - 1) * cw - 2)) $((pady + (${cursor% *} - 1) * ch - 2)) $((cw + 4)) $((ch + 4))"
}

# After the walk, each kept screen drawn again from the plain stream and
# compared.
plain_screens() {
  local key x y masks differing
  for key in "${meant[@]}"; do
    "$look" plain "$work/out.log" "$rows" "$cols" "$(cat "$work/meant-$key.at")" >"$work/plain-$key.ans"
    if [ "$name" = console ]; then
      local drawn
      drawn=$(grep -ac '^drawn' "$work/console.log")
      { stat -c %s "$work/plain-$key.ans" && cat "$work/plain-$key.ans"; } >&8
      wait_for "$timeout" "the plain drawing of $key was not drawn" console_drawn_since "$drawn"
      pointer_X=-100 pointer_Y=-100 winx=0 winy=0
    else
      echo "$work/plain-$key.ans" >"$work/show"
      wait_for "$timeout" "the plain drawing of $key was not drawn" test ! -e "$work/show"
      # shellcheck disable=SC1090 # the pointer's place, as pointer_X and pointer_Y
      . "$work/meant-$key.pointer"
      xdotool mousemove "$pointer_X" "$pointer_Y"
      repaint
    fi
    wait_for "$timeout" "the plain drawing of $key did not settle" settled "$work/plain-$key.ppm"
    # The pointer, where a screenshot shows it (weston's), and a cursor the
    # reader shows (the plain drawing hides it), kept out.
    x=$((pointer_X - winx)) y=$((pointer_Y - winy))
    masks="$((x - 32)) $((y - 32)) 72 72 $(cat "$work/meant-$key.masks")"
    masks=${masks/--moving/}
    masks+=" $(cursor_cell "$(cat "$work/meant-$key.at")")"
    # shellcheck disable=SC2086 # the rectangles, as words
    if ! differing=$("$look" differ "$work/meant-$key.ppm" "$work/plain-$key.ppm" --edges "$padx" "$pady" "$cw" "$ch" \
      0 0 "$WIDTH" "$HEIGHT" $masks); then
      compare "$work/meant-$key.ppm" "$work/plain-$key.ppm" "$work/differ-$key.png" 2>/dev/null
      differs "the screen $key is not what its cells drawn plainly show: $differing (meant-$key.ppm, plain-$key.ppm, differ-$key.png)"
    fi
  done
  echo "     $name: ${#meant[@]} screens against their plain drawing (${meant[*]})"
}

# The menu screen with the given entry in its open box, and no viewer.
menu_shows() {
  ! viewer_running && shows "Feature VGA Art" && shows "$1" && settled "$work/menu.ppm"
}

konsole_state=AAAA/wAAAAD9AAAAAQAAAAAAAAAAAAAAAPwCAAAAAvsAAAAiAFEAdQBpAGMAawBDAG8AbQBtAGEAbgBkAHMARABvAGMAawAAAAAA/////wAAATcA////+wAAABwAUwBTAEgATQBhAG4AYQBnAGUAcgBEAG8AYwBrAAAAAAD/////AAAA5gD///8AAAKKAAADVAAAAAQAAAAEAAAACAAAAAj8AAAAAQAAAAIAAAACAAAAFgBtAGEAaQBuAFQAbwBvAGwAQgBhAHIAAAAAAP////8AAAAAAAAAAAAAABwAcwBlAHMAcwBpAG8AbgBUAG8AbwBsAGIAYQByAAAAAKD/////AAAAAAAAAAA=

# Starts the terminal running inside.sh and sets wid; the terminal's own
# settings: DejaVu Sans Mono, 80x50 cells.
start_terminal() {
  local inside=("$here/inside.sh" "$work" "$magazine" "$look")
  local font='DejaVu Sans Mono'
  case $name in
    xterm)
      # As a VT340, the xterm that draws sixel.
      xterm -ti vt340 -fa "$font" -fs 9 -geometry 80x50 -e "${inside[@]}" &
      ;;
    screen)
      # GNU screen as it comes (its altscreen off), without its start-up notice.
      echo "startup_message off" >"$work/screenrc"
      xterm -fa "$font" -fs 9 -geometry 80x50 -e screen -c "$work/screenrc" "${inside[@]}" &
      ;;
    tmux)
      # tmux as it comes (TERM=tmux-256color inside), without its status
      # line, so that the pane is the whole 80x50. (Its command and ssh's
      # are read by a shell: the words quoted.)
      echo "set -g status off" >"$work/tmux.conf"
      TMUX_TMPDIR=$work/run xterm -fa "$font" -fs 9 -geometry 80x50 \
        -e tmux -L smoke -f "$work/tmux.conf" new-session "$(printf '%q ' "${inside[@]}")" &
      ;;
    mosh)
      # mosh-server on 127.0.0.1 (it goes to the background, printing its
      # port and key), its client in xterm; no predictions of its own drawn.
      mosh-server new -i 127.0.0.1 -p 60100:60999 -- "${inside[@]}" >"$work/mosh-server.out" 2>"$work/mosh-server.log" ||
        fail "mosh-server did not start ($work/mosh-server.log)"
      local port key
      read -r _ _ port key < <(grep '^MOSH CONNECT' "$work/mosh-server.out")
      [ -n "$key" ] || fail "mosh-server gave no port and key ($work/mosh-server.out)"
      MOSH_KEY=$key MOSH_PREDICTION_DISPLAY=never xterm -fa "$font" -fs 9 -geometry 80x50 \
        -e mosh-client 127.0.0.1 "$port" &
      ;;
    ssh)
      start_sshd
      xterm -fa "$font" -fs 9 -geometry 80x50 -e ssh -F /dev/null -q -tt -p "$sshd_port" -i "$work/sshd/client_key" \
        -o IdentitiesOnly=yes -o BatchMode=yes -o UserKnownHostsFile="$work/sshd/known_hosts" -o SendEnv=LANG \
        "$(id -un)@127.0.0.1" "$(printf '%q ' "${inside[@]}")" &
      ;;
    konsole)
      # Without its two tool bars, so the window is the terminal: the
      # window state konsole keeps, with both bars hidden.
      mkdir -p "$XDG_CONFIG_HOME"
      printf '%s\n' '[MainWindow]' 'MenuBar=Disabled' "State=$konsole_state" >"$XDG_CONFIG_HOME/konsolerc"
      konsole --nofork --hide-menubar --hide-tabbar -p "Font=$font,9" -p TerminalColumns=80 \
        -p TerminalRows=50 -p ScrollBarPosition=2 -e "${inside[@]}" &
      ;;
    mlterm)
      mlterm --sb=false --deffont="$font" -w 12 -g 80x50 -e "${inside[@]}" &
      ;;
    alacritty)
      LIBGL_ALWAYS_SOFTWARE=1 alacritty -o "font.normal.family=$font" -o font.size=9 \
        -o window.dimensions.columns=80 -o window.dimensions.lines=50 -e "${inside[@]}" &
      ;;
    urxvt)
      urxvt +sb -fn "xft:$font:size=9" -geometry 80x50 -e "${inside[@]}" &
      ;;
    foot)
      # weston on the X display (its X11 back end, the pixman renderer), foot
      # filling its one output.
      weston --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so --socket=smoke-wayland \
        --width=660 --height=870 --idle-time=0 >"$work/weston.log" 2>&1 &
      wait_for "$timeout" "weston did not start" test -S "$XDG_RUNTIME_DIR/smoke-wayland"
      WAYLAND_DISPLAY=smoke-wayland foot -o "font=$font:size=9" "${inside[@]}" >"$work/foot.log" 2>&1 &
      ;;
  esac 2>"$work/terminal.log"
  wait_for "$timeout" "the terminal did not start its shell" test -s "$work/pid"
  wait_for "$timeout" "no window" top_window
  wid=$(top_window)
}

# A loopback sshd of this run's own, as the user running the test (who
# must be root: only root's sshd can hand a terminal to a login), that
# takes this run's key and passes the locale on; sets sshd_port.
start_sshd() {
  local dir=$work/sshd
  mkdir -p "$dir" /run/sshd
  ssh-keygen -q -t ed25519 -N "" -f "$dir/host_key" && ssh-keygen -q -t ed25519 -N "" -f "$dir/client_key" ||
    fail "ssh-keygen could not make the keys"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  for _ in 1 2 3 4 5; do
    sshd_port=$((20000 + RANDOM % 20000))
    printf '%s\n' "ListenAddress 127.0.0.1:$sshd_port" "HostKey $dir/host_key" "PidFile none" "UsePAM no" \
      "StrictModes no" "PermitRootLogin prohibit-password" "AllowUsers $(id -un)" \
      "AuthorizedKeysFile $dir/authorized_keys" "AuthenticationMethods publickey" \
      "PasswordAuthentication no" "KbdInteractiveAuthentication no" "PrintMotd no" "PrintLastLog no" \
      "AcceptEnv LANG" >"$dir/sshd_config"
    echo "[127.0.0.1]:$sshd_port $(cat "$dir/host_key.pub")" >"$dir/known_hosts"
    /usr/sbin/sshd -D -e -f "$dir/sshd_config" >"$dir/sshd.log" 2>&1 &
    local end=$((SECONDS + timeout))
    until grep -q "Server listening on" "$dir/sshd.log"; do
      grep -q "Address already in use" "$dir/sshd.log" && continue 2
      [ $SECONDS -ge $end ] && fail "sshd did not start listening ($dir/sshd.log)"
      sleep 0.1
    done
    return 0
  done
  fail "no loopback port could be had for sshd ($dir/sshd.log)"
}

# The largest visible window on the display, but for the root window.
top_window() {
  local w best="" area=0 a root
  root=$(xwininfo -root -int | sed -n 's/.*Window id: \([0-9]*\).*/\1/p')
  for w in $(xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null); do
    [ "$w" = "$root" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    a=$((WIDTH * HEIGHT))
    [ $a -gt $area ] && area=$a best=$w
  done
  [ -n "$best" ] && [ $area -gt 40000 ] && echo "$best"
}

# Ends what this terminal's run started: the reader and what runs under
# inside.sh (script(1) outlives its terminal), GNU screen's session (its
# server outlives the xterm), the terminal, the display.
cleanup() {
  local inside victims=""
  if [ -s "$work/pid" ]; then
    inside=$(cat "$work/pid")
    victims="$(descendants "$inside") $inside"
    [ "$name" = screen ] && victims="$victims $(ps -o ppid= -p "$inside")"
    # (tmux's server and mosh-server outlive their terminal too.)
    [ "$name" = mosh ] && victims="$victims $(sed -n 's/.*detached, pid = \([0-9]*\).*/\1/p' "$work/mosh-server.log")"
  fi
  # shellcheck disable=SC2086 # a list of process ids
  kill $victims 2>/dev/null
  [ "$name" = tmux ] && TMUX_TMPDIR=$work/run tmux -L smoke kill-server 2>/dev/null
  # shellcheck disable=SC2046 # a list of process ids
  kill $(jobs -p) 2>/dev/null
  wait 2>/dev/null
}

# The shell's two lines where they were (shell.ppm), then the two farewell
# lines once (after.ppm).
farewell_where_it_belongs() {
  # The shell's two lines where they were, then the two farewell lines once.
  # (Above the last row, where the pointer rests.)
  local bottom=$((pady + (rows - 1) * ch))
  mapfile -t before < <("$look" bands "$work/shell.ppm" | awk -v b=$bottom '$2 < b')
  mapfile -t after < <("$look" bands "$work/after.ppm" | awk -v b=$bottom '$2 < b')
  # (A descender may hang into the row below until that row is drawn
  # (mlterm): the lines' tops and all but their last two pixel rows.)
  local last=${before[${#before[@]} - 1]} band tops_before="" tops_after=""
  last=${last#* } last=${last% *}
  for band in "${before[@]}"; do tops_before+="${band%% *} "; done
  for band in "${after[@]:0:${#before[@]}}"; do tops_after+="${band%% *} "; done
  local kept=${#before[@]}
  if [ "$name" = screen ] || [ "$name" = mosh ] || [ "$name" = console ]; then
    # GNU screen as it comes has no alternate screen (altscreen off), nor
    # have mosh and the Linux console: the reader drew over the shell's
    # lines, which cannot come back; the farewell lines stand once, alone.
    kept=0
    [ ${#after[@]} -eq 2 ] ||
      fault "${#after[@]} lines on the screen, not the two farewell lines once (after.ppm)"
  else
    "$look" same "$work/shell.ppm" "$work/after.ppm" 4 0 $((WIDTH - 8)) $((last - 1)) &&
      [ "$tops_after" = "$tops_before" ] ||
      fault "the shell's screen was not kept (after.ppm against shell.ppm)"
    [ $((${#after[@]} - ${#before[@]})) -eq 2 ] ||
      fault "$((${#after[@]} - ${#before[@]})) lines below the shell's, not the two farewell lines once (after.ppm)"
  fi
  # Each farewell line starts in the first column, as the shell's lines do.
  for band in "${after[@]:$kept}"; do
    [ "${band##* }" -lt $((padx + cw)) ] ||
      fault "a farewell line is indented (it starts at pixel ${band##* }: after.ppm)"
  done
}

smoke_one() {
  name=$1
  work=$results/$name
  rm -rf "$work"
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config SCREENDIR=$work/run
  unset WAYLAND_DISPLAY TMUX STY

  # A display of its own.
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  trap cleanup EXIT
  wait_for "$timeout" "Xvfb did not start" test -s "$work/display"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY

  start_terminal
  read -r rows cols _ < "$work/winsize"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  winx=$X winy=$Y
  cw=$((WIDTH / cols)) ch=$((HEIGHT / rows))
  padx=$(((WIDTH - cols * cw) / 2)) pady=$(((HEIGHT - rows * ch) / 2))
  [ "$rows" -ge 50 ] && [ "$cols" -ge 80 ] || fail "the terminal is ${cols}x$rows, not 80x50"

  # The shell's screen, the pointer resting in the last cell (weston draws
  # it into its screenshots, in the shape the terminal last gave it).
  rest_pointer
  wait_for "$timeout" "the shell's screen did not settle" shell_settled "$work/shell.ppm"
  touch "$work/go"

  wait_for "$timeout" "no title prompt" shows "Yer' Choice"
  keep title
  keys y
  wait_for "$timeout" "no menu screen after Y" menu_shows "Our Humble Beginning"
  menu_on_black "$work/menu.ppm"
  keep menu

  # Highlight moves and an article's page steps (the largest frame that
  # goes out unwrapped) never show in part. GNU screen reads the reader's
  # output and writes its own redraw of the window to xterm, in writes that
  # need not keep to the reader's frames, and it carries out no synchronized
  # update to hold one back: now and then a screenshot there shows a frame
  # in part, with the wrapper or without (docs/TERMINALS.md). Counted there,
  # not a fault.
  local in_part=
  [ "$name" = screen ] && in_part=counted
  watch_moves moves "highlight moves" Down Up $in_part
  keys Return
  wait_for "$timeout" "Enter on the first entry opened no article" shows "Quillon of Apiary"
  watch_moves pages "page steps" Next Prior $in_part
  keys Escape
  wait_for "$timeout" "Esc did not leave the article" menu_shows "Our Humble Beginning"

  # Entry 3 of Logos opened by Enter: the logo the click must open too.
  keys Right
  wait_for "$timeout" "Right did not open the Logos menu" menu_shows "by Krait [Opal]"
  keep logos
  keys Down Down Return
  wait_for "$timeout" "Enter on entry 3 of Logos showed no logo" shows "PRESS A KEY"
  wait_for "$timeout" "the logo did not settle" text_settled "$work/logo3.txt"
  shot "$work/logo3.ppm"
  keep logo "PRESS A KEY"
  keys space
  wait_for "$timeout" "a key did not leave the logo" menu_shows "by Krait [Opal]"
  keys Up Up

  # The pointer over the box, no button: nothing opens.
  local krait thessaly cinder
  krait=$(find_text "by Krait [Opal]") thessaly=$(find_text "by Thessaly [Sable Wire]")
  cinder=$(find_text "by Cinder [Apiary]")
  [ -n "$krait" ] && [ -n "$thessaly" ] && [ -n "$cinder" ] || fail "the Logos box has lost its labels"
  local row col
  read -r row col <<<"$krait"
  point $((col + 4)) $((row - 2))
  for row in $(seq "$row" "${thessaly% *}"); do
    point $((col + 4)) "$row"
    sleep 0.05
  done
  wait_for "$timeout" "the screen did not settle after the pointer moved" settled "$work/moved.ppm"
  text >"$work/moved.txt"
  grep -qF "by Krait [Opal]" "$work/moved.txt" && ! viewer_running ||
    fail "moving the pointer over the menu box without a click opened something (moved.txt)"

  # Inside GNU screen the reader turns no mouse reporting on: screen holds
  # a lone Esc back while any mouse mode is on, and Esc is the way out. No
  # click can reach it there.
  if [ "$name" != screen ]; then
  # A click on entry 3, the pointer moved there first.
  read -r row col <<<"$cinder"
  point $((col + 4)) "$row"
  xdotool click 1
  click_opens_entry_3 "a click on entry 3 of Logos" clicked

  # The same click from entry 4, the pointer moved and pressed at once, as a
  # quick hand or a slow link does: the move and the press come in one read.
  read -r row col <<<"$thessaly"
  point $((col + 4)) "$row"
  wait_for "$timeout" "the screen did not settle after the pointer moved" settled "$work/moved4.ppm"
  read -r row col <<<"$cinder"
  xdotool mousemove --window "$wid" $((padx + (col + 3) * cw + cw / 2)) $((pady + (row - 1) * ch + ch / 2)) click 1
  click_opens_entry_3 "a click on entry 3 of Logos moved to and pressed in one read" clicked-quick

  # The wheel, a notch down and a notch up: the terminal reports them as
  # SGR buttons 65 and 64, which the menu takes as Down and Up.
  xdotool click 5
  wait_for "$timeout" "a notch of the wheel down sent no CSI < 65 report (in.log)" \
    grep -qaF $'\e[<65;' "$work/in.log"
  xdotool click 4
  wait_for "$timeout" "a notch of the wheel up sent no CSI < 64 report (in.log)" \
    grep -qaF $'\e[<64;' "$work/in.log"
  fi

  # A picture of the gallery, still there a whole frame later, until a key.
  keys Right
  wait_for "$timeout" "Right did not open the Feature VGA Art menu" menu_shows "by Tallow [Opal]"
  keep gallery
  local starts
  starts=$(viewer_starts)
  keys Return
  if await_picture "$work/picture.ppm" "$starts"; then
    viewer_draws_cells && keep picture
    keys space
  fi
  wait_for "$timeout" "the menu screen did not come back after the picture" menu_shows "by Tallow [Opal]"

  # Esc: the closing picture, a key, the farewell.
  starts=$(viewer_starts)
  keys Escape
  wait_for "$timeout" "Esc did not leave the menu screen (no closing picture started)" \
    viewer_started_since "$starts"
  if await_picture "$work/closing.ppm" "$starts"; then
    viewer_draws_cells && keep closing
    keys space
  fi
  wait_for "$timeout" "the reader did not end after the closing picture" test -s "$work/status"
  [ "$(cat "$work/status")" = 0 ] || fault "the reader ended with status $(cat "$work/status")"
  rest_pointer
  wait_for "$timeout" "the shell's screen did not settle" settled "$work/after.ppm"

  farewell_where_it_belongs
  plain_screens
  describe
  if [ $faults -gt 0 ]; then
    echo "     (screenshots and bytes in $work)"
    exit 1
  fi
  if [ $known -gt 0 ]; then
    echo "PASS $name, but for $known known differences from what the reader meant (above)"
  else
    echo "PASS $name"
  fi
}

# The colours the bytes of a log draw with: 24-bit, 256 or 16. (Both
# programs' colour query sets the 24-bit colour 1;2;3, which says nothing
# of what they draw with.)
colours() {
  # (Counted, not grep -q: under pipefail a -q that stops reading early
  # fails the pipe.)
  if [ "$(grep -aoE '8;2;[0-9]+;[0-9]+;[0-9]+m' "$1" | grep -cvx '8;2;1;2;3m')" -gt 0 ]; then
    echo 24-bit
  elif grep -qaF '8;5;' "$1"; then echo 256
  else echo 16
  fi
}

# --- the Linux console ------------------------------------------------------

# The Linux console of a Debian kernel (vgacon, 80x50 VGA text) in QEMU
# without KVM, from a small initramfs: busybox, util-linux's script, the
# magazine folder with the libraries its programs load, the linux terminfo
# entry and console-init.sh as its first program. Keys go in through QEMU's
# monitor (sendkey), screenshots come out of it (screendump: the VGA's text
# drawn with the font the console loaded). No mouse reaches the console
# without a mouse daemon, so the clicks are left out there.

# The kernel: the image of Debian's linux-image package, unpacked by
# tools/setup.sh (or MRV_SMOKE_KERNEL).
console_kernel() {
  local k
  for k in ${MRV_SMOKE_KERNEL:-} "$build"/../smoke-kernel/boot/vmlinuz-*; do
    [ -f "$k" ] && echo "$k" && return
  done
}

# The initramfs, in work/root.cpio.
console_initramfs() {
  local root=$work/root f lib
  mkdir -p "$root/bin" "$root/magazine"
  cp /bin/busybox "$root/bin/busybox"
  cp "$(command -v script)" "$root/bin/script"
  cp "$magazine"/* "$root/magazine/"
  cp "$here/console-init.sh" "$root/init"
  chmod 755 "$root/init"
  if [ -n "${LANG:-}" ]; then echo "export LANG=$LANG" >"$root/locale.sh"; else echo ":" >"$root/locale.sh"; fi
  for f in "$root/bin/busybox" "$root/bin/script" "$root/magazine/mrv" "$root/magazine/MRV2.DAT"; do
    for lib in $(ldd "$f" 2>/dev/null | grep -o '/[^ ]*'); do
      [ -e "$root$lib" ] || cp -L --parents "$lib" "$root"
    done
  done
  for f in /lib/terminfo/l/linux /usr/share/terminfo/l/linux; do
    [ -f "$f" ] && cp -L --parents "$f" "$root"
  done
  (cd "$root" && find . | /bin/busybox cpio -o -H newc 2>/dev/null) >"$work/root.cpio"
}

# monitor COMMAND...: one command to QEMU's monitor, waited for (the
# monitor answers "info name" after it, with the machine's name).
monitor() {
  local before
  before=$(grep -ac '^mrvsmoke' "$work/monitor.log")
  printf '%s\ninfo name\n' "$*" >&7
  local end=$((SECONDS + timeout))
  until [ "$(grep -ac '^mrvsmoke' "$work/monitor.log")" -gt "$before" ]; do
    [ $SECONDS -ge $end ] && fail "QEMU's monitor did not answer $*"
    sleep 0.05
  done
}

console_says() { grep -aq "^$1" "$work/console.log"; }
console_drawn_since() { [ "$(grep -ac '^drawn' "$work/console.log")" -gt "$1" ]; }

smoke_console() {
  name=console
  work=$results/$name
  rm -rf "$work"
  mkdir -p "$work"
  trap cleanup EXIT
  console_initramfs
  local fifo
  for fifo in monitor.in monitor.out serial.in serial.out; do mkfifo "$work/$fifo"; done
  local started=$SECONDS
  # (-vga std: VGA text, which vga=ext sets to 80x50 with the 8x8 font.)
  qemu-system-x86_64 -name mrvsmoke -accel tcg -smp 2 -m 1024 -vga std -display none -no-reboot \
    -kernel "$(console_kernel)" -initrd "$work/root.cpio" -append "console=tty0 quiet loglevel=0 vga=ext" \
    -monitor pipe:"$work/monitor" -serial file:"$work/out.log" -serial pipe:"$work/serial" \
    -serial file:"$work/console.log" >"$work/qemu.log" 2>&1 &
  cat "$work/monitor.out" >"$work/monitor.log" &
  cat "$work/serial.out" >/dev/null &
  exec 7>"$work/monitor.in" 8>"$work/serial.in"
  wait_for "$timeout" "the console's machine did not start its shell (qemu.log)" console_says winsize
  read -r _ rows cols < <(grep -a '^winsize' "$work/console.log")
  echo "     $name: started in $((SECONDS - started)) s"
  [ "$rows" -ge 50 ] && [ "$cols" -ge 80 ] || fail "the console is ${cols}x$rows, not 80x50"
  shot "$work/first.ppm" || fail "no screendump"
  read -r WIDTH HEIGHT < <(head -c 20 "$work/first.ppm" | sed -n 2p)
  cw=$((WIDTH / cols)) ch=$((HEIGHT / rows)) padx=0 pady=0
  wait_for "$timeout" "the shell's screen did not settle" settled "$work/shell.ppm"
  echo go >&8

  wait_for "$timeout" "no title prompt" shows "Yer' Choice"
  keep title
  keys y
  wait_for "$timeout" "no menu screen after Y" menu_shows "Our Humble Beginning"
  menu_on_black "$work/menu.ppm"
  keep menu
  keys Down
  wait_for "$timeout" "Down changed nothing" settled_unlike "$work/moved.ppm" "$work/menu.ppm"
  keep moves-2
  keys Up Return
  wait_for "$timeout" "Enter on the first entry opened no article" shows "Quillon of Apiary"
  wait_for "$timeout" "the article did not settle" settled "$work/article.ppm"
  keep pages-1
  keys Next
  wait_for "$timeout" "Page Down changed nothing" settled_unlike "$work/article-2.ppm" "$work/article.ppm"
  keep pages-2
  keys Escape
  wait_for "$timeout" "Esc did not leave the article" menu_shows "Our Humble Beginning"

  keys Right
  wait_for "$timeout" "Right did not open the Logos menu" menu_shows "by Krait [Opal]"
  keep logos
  keys Down Down Return
  wait_for "$timeout" "Enter on entry 3 of Logos showed no logo" shows "PRESS A KEY"
  wait_for "$timeout" "the logo did not settle" text_settled "$work/logo3.txt"
  keep logo "PRESS A KEY"
  keys space
  wait_for "$timeout" "a key did not leave the logo" menu_shows "by Krait [Opal]"
  keys Up Up

  # A picture of the gallery, until a key, drawn only with glyphs the
  # console's font has.
  keys Right
  wait_for "$timeout" "Right did not open the Feature VGA Art menu" menu_shows "by Tallow [Opal]"
  keep gallery
  local starts foreign
  starts=$(viewer_starts)
  keys Return
  if await_picture "$work/picture.ppm" "$starts"; then
    foreign=$("$look" foreign "$work/out.log" "$rows" "$cols" "$(cat "$work/picture.at")") ||
      differs "the picture has glyphs the console's font lacks, shown as replacement squares: ${foreign//$'\n'/, } (picture.ppm)"
    viewer_draws_cells && keep picture
    keys space
  fi
  wait_for "$timeout" "the menu screen did not come back after the picture" menu_shows "by Tallow [Opal]"

  starts=$(viewer_starts)
  keys Escape
  wait_for "$timeout" "Esc did not leave the menu screen (no closing picture started)" \
    viewer_started_since "$starts"
  if await_picture "$work/closing.ppm" "$starts"; then
    viewer_draws_cells && keep closing
    keys space
  fi
  wait_for "$timeout" "the reader did not end after the closing picture" console_says status
  grep -aq '^status 0' "$work/console.log" || fault "the reader ended with $(grep -a '^status' "$work/console.log")"
  wait_for "$timeout" "the shell's screen did not settle" settled "$work/after.ppm"
  farewell_where_it_belongs
  plain_screens
  describe
  echo "     $name: the whole run took $((SECONDS - started)) s"
  if [ $faults -gt 0 ]; then
    echo "     (screenshots and bytes in $work)"
    exit 1
  fi
  if [ $known -gt 0 ]; then
    echo "PASS $name, but for $known known differences from what the reader meant (above)"
  else
    echo "PASS $name"
  fi
}

# What the terminal got, from the bytes: the reader's colours (its menu
# screen), the viewer's picture method and colours (from its first query
# on), the keyboard protocol (a kitty keyboard answer), the terminal's TERM.
describe() {
  local split viewer keyboard=legacy
  split=$(grep -abo $'\e\[?25\$p' "$work/out.log" | head -1 | cut -d: -f1)
  [ -n "$split" ] || split=$(stat -c %s "$work/out.log")
  head -c "$split" "$work/out.log" >"$work/reader.log"
  tail -c +$((split + 1)) "$work/out.log" >"$work/viewer.log"
  if grep -qaE $'\eP[0-9;]*q' "$work/viewer.log"; then viewer=sixel
  elif grep -qaF $'\e_Ga=T' "$work/viewer.log"; then viewer=kitty
  elif [ -s "$work/viewer.log" ]; then viewer="blocks in $(colours "$work/viewer.log") colours"
  else viewer="(none shown)"
  fi
  grep -qaE $'\e\[\?[0-9]+u' "$work/in.log" 2>/dev/null && keyboard="kitty keyboard protocol"
  local term=linux
  [ "$name" = console ] || term=$(tr '\0' '\n' <"/proc/$(cat "$work/pid")/environ" | sed -n 's/^TERM=//p')
  echo "     $name: TERM=$term," \
    "the reader in $(colours "$work/reader.log") colours, pictures by $viewer, keys $keyboard"
}

# --- every terminal --------------------------------------------------------

missing_driver=()
for p in Xvfb xdotool xwininfo import script; do
  command -v "$p" >/dev/null || missing_driver+=("$p")
done
failed=()
for name in "${terminals[@]}"; do
  if ! need=$(needs "$name"); then
    echo "run.sh: no terminal called $name (one of ${all_terminals[*]})" >&2
    exit 2
  fi
  missing=("${missing_driver[@]}")
  for p in $need; do
    command -v "$p" >/dev/null || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP $name: not on this machine: ${missing[*]} (tests/terminals/packages.txt)"
    continue
  fi
  if [ "$name" = ssh ] && [ "$(id -u)" != 0 ]; then
    echo "SKIP $name: sshd hands a terminal to a login only when it runs as root"
    continue
  fi
  if [ "$name" = mosh ] && [ "$charmap" != UTF-8 ]; then
    echo "SKIP $name: mosh runs in a UTF-8 locale only (this one is $charmap)"
    continue
  fi
  if [ "$name" = console ] && [ -z "$(console_kernel)" ]; then
    echo "SKIP $name: no Debian kernel in $build/../smoke-kernel (tools/setup.sh test fetches it)"
    continue
  fi
  if [ "$name" = console ]; then
    (smoke_console) || failed+=("$name")
  else
    (smoke_one "$name") || failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "run.sh: failed in ${failed[*]}"
  exit 1
fi
