#!/bin/sh
# What runs inside the terminal under test (started by run.sh): a shell's
# screen with two lines on it, then, once run.sh has looked at it, the reader
# in the magazine folder, recorded both ways by script(1), then the plain
# drawings run.sh asks for (the path of each written to WORK/show, which is
# removed once it is drawn).
#   inside.sh WORK MAGAZINE LOOK
work=$1 magazine=$2 look=$3
cd "$magazine" || exit 1
# A terminal that its compositor gives its size gets it a moment after it
# starts: up to 10 s for 80x50.
tries=0
while :; do
  # shellcheck disable=SC2046 # rows, columns and the pixel size, as words
  set -- $("$look" winsize)
  [ "$1" -ge 50 ] && [ "$2" -ge 80 ] && break
  tries=$((tries + 1))
  [ $tries -ge 100 ] && break
  sleep 0.1
done
# The cursor is hidden around the reader's run, so a blinking one never
# stands between two screenshots.
printf '\033[H\033[2J\033[?25lsmoke test: the shell was here\nand its screen stays\n'
"$look" winsize >"$work/winsize.part" && mv "$work/winsize.part" "$work/winsize"
echo "$$" >"$work/pid"
while [ ! -e "$work/go" ]; do sleep 0.1; done
script -q -f -e -I "$work/in.log" -O "$work/out.log" -c ./mrv </dev/tty >/dev/tty 2>&1
echo "$?" >"$work/status"
printf '\033[?25l'
while :; do
  if [ -e "$work/show" ]; then
    cat "$(cat "$work/show")"
    rm -f "$work/show"
  fi
  sleep 0.1
done
