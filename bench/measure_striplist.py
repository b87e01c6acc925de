"""striplist as a whole process, side by side with two floors:

- printf_floor, the same printf calls and nothing else: instructions counted
  by callgrind, which gives the same count on every run;
- cat of a file holding the same bytes: wall time, median of repeated runs.

Standard input is /dev/null and standard output a pipe in every run.
Usage: measure_striplist.py BUILD_DIR [RUNS]"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 101
striplist = os.path.join(build, "listers", "striplist")
floor = os.path.join(build, "bench", "printf_floor")


def instructions(program):
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "log")
        proc = subprocess.Popen(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
             "--log-file=" + log, program], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        proc.stdout.read()
        proc.wait()
        with open(log) as f:
            return int(re.search(r"Collected : (\d+)", f.read()).group(1))


def median_seconds(command):
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        proc.stdout.read()
        proc.wait()
        times.append(time.perf_counter() - started)
    return statistics.median(times)


output = subprocess.run([striplist], stdin=subprocess.DEVNULL, capture_output=True).stdout
with tempfile.NamedTemporaryFile(suffix=".txt") as copy:
    copy.write(output)
    copy.flush()
    ours, theirs = instructions(striplist), instructions(floor)
    ours_time = median_seconds([striplist])
    floor_time = median_seconds([floor])
    cat_time = median_seconds(["cat", copy.name])

print("| measure | striplist | reference | ratio |")
print("|---|---|---|---|")
print("| instructions (callgrind) | %d | %d (printf floor) | %.3f |" % (ours, theirs, ours / theirs))
print("| median wall time, %d runs | %.2f ms | %.2f ms (printf floor) | %.2f |"
      % (runs, 1e3 * ours_time, 1e3 * floor_time, ours_time / floor_time))
print("| median wall time, %d runs | %.2f ms | %.2f ms (cat of the same %d bytes) | %.2f |"
      % (runs, 1e3 * ours_time, 1e3 * cat_time, len(output), ours_time / cat_time))
