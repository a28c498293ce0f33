#!/bin/busybox sh
# shellcheck shell=dash disable=SC1091,SC2016
# The first program of the Linux console's machine (run.sh builds its
# initramfs around it): the reader on the console, tty1, as inside.sh runs
# it in the other terminals. Three serial ports talk to run.sh: ttyS0 takes
# what script(1) records of the reader's output (out.log), ttyS1 brings
# what run.sh sends (a line to start the reader, then each plain drawing as
# a line with its length and its bytes), ttyS2 takes the console's size,
# the reader's exit status, whether the picture viewer runs, and a line
# for each plain drawing drawn.
/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /proc /sys /dev /tmp
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts
mount -t devpts devpts /dev/pts
mount -t tmpfs tmp /tmp
# The locale run.sh was started in (none for POSIX), written beside this file.
. /locale.sh
export TERM=linux HOME=/tmp
for port in /dev/ttyS0 /dev/ttyS1 /dev/ttyS2; do
  stty -F "$port" 115200 raw -echo
done
exec 3>/dev/ttyS2 4</dev/ttyS1
# Whether the picture viewer runs, each time that changes.
(
  was=0
  while :; do
    now=0
    pidof MRV2.DAT >/dev/null 2>&1 && now=1
    [ $now = $was ] || echo "viewer $now" >&3
    was=$now
    sleep 0.1
  done
) </dev/null >/dev/null 2>&1 &
# The console as the terminal of a session of its own (opened after
# setsid), for script(1) to copy its size.
exec setsid sh -c '
  exec </dev/tty1 >/dev/tty1 2>&1
  printf "\033[H\033[2J\033[?25lsmoke test: the shell was here\nand its screen stays\n"
  echo "winsize $(stty size)" >&3
  read -r go <&4
  cd /magazine && script -q -f -e -O /dev/ttyS0 -c ./mrv
  echo "status $?" >&3
  printf "\033[?25l"
  while read -r length <&4; do
    head -c "$length" <&4
    echo drawn >&3
  done
' </dev/tty1
