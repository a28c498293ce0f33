#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset test >/dev/null
cmake --build --preset test
# Every reader of outside input under libFuzzer for a short while (15 s each
# in CI, 3 s at the desk; MRV_FUZZ_SECONDS overrides); tools/fuzz.sh with a
# longer time does the long runs.
if [ "${CI:-}" = true ]; then default_fuzz=15; else default_fuzz=3; fi
tools/fuzz.sh "${MRV_FUZZ_SECONDS:-$default_fuzz}"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
# The magazine as a web page, with the content of the build above, in
# headless Chromium.
tests/web/run.sh build/test
# The reader in real terminals under Xvfb (xterm, konsole, mlterm, alacritty,
# urxvt, foot under weston, GNU screen), driven with xdotool; a terminal the
# machine lacks is skipped with a line saying so.
tests/terminals/run.sh build/test
