#!/usr/bin/env python3
"""Where the time from a key to its frame goes, sample by sample.

    bench/latency_trace.py build/release/bench/bench_updates [pairs] [depth]

Runs `bench_updates --latency pairs 1` (default 300 pairs, the 24-bit
terminal) under `perf sched record` (root; Debian's linux-perf), with the
benchmark writing every sample's start on the monotonic clock, and cuts each
sample of the reader and of the floor into:

  key to woken     the harness's write until the kernel's tty worker wakes
                   the program (the worker's own wait for a CPU included)
  wait for a CPU   from that wake-up until the program runs
  own time         the program running until its write wakes the worker
                   (any time it was put off the CPU meanwhile included)
  write to frame   until the harness has read the frame (the worker and the
                   harness each waiting for a CPU again)

and prints the median, p90, p99 and the largest of each, then the slowest
samples of each program cut the same way.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

WAKE = re.compile(r"\s(\S+)\[(\d+)(?:/\d+)?\]\s+awakened: (\S+)\[(\d+)(?:/\d+)?\]")
SWITCH = re.compile(r"\s(\S+)\[(\d+)(?:/\d+)?\]\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s*$")


def read_events(timehist):
    events = []
    for line in timehist.splitlines():
        try:
            t = float(line[:15])
        except ValueError:
            continue
        events.append((t, line))
    return events


def cut(events, times, pid, start, ms):
    """The parts of one sample, or None where the trace lost an event."""
    i = bisect.bisect_left(times, start)
    j = bisect.bisect_right(times, start + ms / 1000 + 0.0001)
    woken = wrote = delay = None
    for t, line in events[i:j]:
        at = (t - start) * 1000
        m = WAKE.search(line)
        if m:
            if woken is None and int(m.group(4)) == pid:
                woken = at
            elif woken is not None and wrote is None and int(m.group(2)) == pid:
                wrote = at
            continue
        m = SWITCH.search(line)
        if m and woken is not None and delay is None and int(m.group(2)) == pid:
            delay = float(m.group(4))
    if woken is None or wrote is None or delay is None:
        return None
    return [ms, woken, delay, wrote - woken - delay, ms - wrote]


def rank(values, share):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * share))]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    pairs = sys.argv[2] if len(sys.argv) > 2 else "300"
    depth = sys.argv[3] if len(sys.argv) > 3 else "24-bit"
    with tempfile.TemporaryDirectory() as scratch:
        samples = os.path.join(scratch, "samples")
        data = os.path.join(scratch, "sched.data")
        env = dict(os.environ, MRV_BENCH_SAMPLES=samples, MRV_BENCH_ONLY=depth)
        subprocess.run(["perf", "sched", "record", "-k", "CLOCK_MONOTONIC", "-o", data, "--",
                        bench, "--latency", pairs, "1"], env=env, check=True)
        timehist = subprocess.run(["perf", "sched", "timehist", "-w", "-i", data],
                                  capture_output=True, text=True, check=True).stdout
        with open(samples) as f:
            rows = [line.split() for line in f]
    events = read_events(timehist)
    times = [t for t, _ in events]
    names = ["key to frame", "key to woken", "wait for a CPU", "own time", "write to frame"]
    for who in ("reader", "floor"):
        parts = []
        for w, pid, start, ms in rows:
            if w != who:
                continue
            p = cut(events, times, int(pid), int(start) / 1e9, float(ms))
            if p:
                parts.append(p)
        kept = sum(1 for r in rows if r[0] == who)
        print(f"{who}: {len(parts)} of {kept} samples cut (the others lost an event)")
        if not parts:
            continue
        for k, name in enumerate(names):
            v = [p[k] for p in parts]
            print(f"  {name:15} median {rank(v, .5):6.3f}  p90 {rank(v, .9):6.3f}  "
                  f"p99 {rank(v, .99):6.3f}  largest {max(v):6.3f} ms")
        print("  slowest:  " + " | ".join(names))
        for p in sorted(parts, key=lambda p: -p[0])[:5]:
            print("           " + " ".join(f"{x:6.3f}" for x in p))


if __name__ == "__main__":
    main()
