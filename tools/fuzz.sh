#!/usr/bin/env bash
# Runs every fuzz target under libFuzzer with the sanitizers, each for the
# given number of seconds (default 60), starting from its seed corpus in
# tests/fuzz/corpus/<target>/ where there is one. New inputs go to
# build/fuzz/corpus/<target>/, crashes to build/fuzz/crashes/<target>/.
#
#   tools/fuzz.sh            a minute each
#   tools/fuzz.sh 3600       an hour each
#   tools/fuzz.sh 30 ansi_fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
tools/setup.sh fuzz
cmake --preset fuzz >/dev/null
# The build lists its fuzz targets, one line each: the name and the binary.
declare -A binary
while read -r name path; do
  binary[$name]=$path
done <build/fuzz/fuzz_targets.txt
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cut -d' ' -f1 build/fuzz/fuzz_targets.txt)
fi
for t in "${targets[@]}"; do
  if [ -z "${binary[$t]:-}" ]; then
    echo "fuzz.sh: no fuzz target $t (build/fuzz/fuzz_targets.txt lists them)" >&2
    exit 2
  fi
done
ninja -C build/fuzz "${targets[@]}" >/dev/null
status=0
for t in "${targets[@]}"; do
  bin=${binary[$t]}
  corpus=build/fuzz/corpus/$t
  crashes=build/fuzz/crashes/$t
  mkdir -p "$corpus" "$crashes"
  seeds=()
  [ -d "tests/fuzz/corpus/$t" ] && seeds=("tests/fuzz/corpus/$t")
  echo "== $t: ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "${seeds[@]}" \
      >"build/fuzz/$t.log" 2>&1; then
    echo "$t FAILED: see build/fuzz/$t.log and $crashes/"
    tail -30 "build/fuzz/$t.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "build/fuzz/$t.log" | sed "s/^/  /"
  fi
done
exit $status
