#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test, in stages. Every stage runs even when one before it
# failed; a summary of them ends the output, and the exit status is 1 when
# any stage failed.
#
#   tools/test.sh            from any folder; installs what is missing first
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

names=() results=()
# stage NAME COMMAND...: runs one stage and notes how it went.
stage() {
  local name=$1 start=$SECONDS rc
  shift
  echo "=== $name"
  "$@"
  rc=$?
  names+=("$name")
  if [ $rc -eq 0 ]; then
    results+=("passed ($((SECONDS - start)) s)")
  else
    results+=("FAILED, exit status $rc ($((SECONDS - start)) s)")
  fi
  return 0
}

build() {
  cmake --preset test >/dev/null && cmake --build --preset test
}

# Every reader of outside input under libFuzzer for a short while (15 s each
# in CI, 3 s at the desk; MRV_FUZZ_SECONDS overrides); tools/fuzz.sh with a
# longer time does the long runs.
fuzz() {
  local seconds=3
  [ "${CI:-}" = true ] && seconds=15
  tools/fuzz.sh "${MRV_FUZZ_SECONDS:-$seconds}"
}

# logged LOG COMMAND...: runs a command with its output also kept in LOG,
# for the summary's list of skipped tests.
logged() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

# The tests a stage skipped, one name a line: ctest's "did not run" list,
# and the page tests' TAP lines marked SKIP.
skipped_in() {
  [ -f "$1" ] || return 0
  sed -n -e 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' \
    -e 's/^[[:space:]]*ok [0-9]* - \(.*\) # SKIP.*$/\1/p' "$1"
}

ctest_log=build/test/ctest-stage.log web_log=build/test/web-stage.log
rm -f "$ctest_log" "$web_log"

stage setup tools/setup.sh test
stage build build
stage fuzz fuzz
stage ctest logged "$ctest_log" ctest --test-dir build/test --output-on-failure -j "$(nproc)"
# The magazine as a web page, with the content of the build above, in
# headless Chromium.
stage web logged "$web_log" tests/web/run.sh build/test
# The Debian package: built, checked by lintian, unpacked and started.
stage package tools/package.sh --check build/package
# The reader in real terminals under Xvfb (xterm, konsole, mlterm, alacritty,
# urxvt, foot under weston, GNU screen; tmux, mosh and SSH inside xterm),
# driven with xdotool, and on the Linux console in QEMU; then with LANG
# unset, where that changes what the reader draws or how the terminal reads
# it. A place the machine lacks is skipped with a line saying so.
if [ -f tests/terminals/run.sh ]; then
  stage terminals bash tests/terminals/run.sh build/test
  stage terminals-posix env -u LANG -u LC_ALL -u LC_CTYPE -u LANGUAGE \
    bash tests/terminals/run.sh build/test xterm urxvt screen tmux ssh console
fi

echo "=== summary"
failed=0
for i in "${!names[@]}"; do
  printf '%-10s %s\n' "${names[$i]}" "${results[$i]}"
  case "${results[$i]}" in FAILED*) failed=1 ;; esac
done
# A skipped test passes in its runner's count; every one is named here, so
# that a skip is seen, not taken for a test that ran.
skips=$( (skipped_in "$ctest_log"; skipped_in "$web_log") | sort -u)
if [ -n "$skips" ]; then
  echo "skipped tests:"
  sed 's/^/  /' <<<"$skips"
else
  echo "skipped tests: none"
fi
exit $failed
