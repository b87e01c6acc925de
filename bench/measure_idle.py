"""What a paused viewer costs the machine, side by side with a bare SDL 1.2
program (a window, one flip, SDL_WaitEvent) and an Xlib program in
XNextEvent, on each SDL and each kind of display:

- wake-ups a second while paused: the context switches of all its threads
  over an interval once its picture is shown;
- processor time a second over that interval;
- peak resident memory and the number of threads;
- the time from its start to the first exact picture in its window (median of
  the runs; read back as fast as the display allows, so a few milliseconds
  coarse).

Displays: a private Xvfb; and, where sway is installed, XWayland and native
Wayland under a headless sway (native only on sdl12-compat). sdl12-compat is
used when its folder (scripts/sdl12-compat.sh prints it) is named.
Usage: measure_idle.py BUILD_DIR [SDL12_COMPAT_DIR [SECONDS [RUNS]]]"""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import viewer_harness  # noqa: E402
from viewer_harness import (HEIGHT, STRIPBOOK_PAGES, STRIPVIEW_PICTURE, WIDTH, Viewer,
                            XServer)  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build/ci"
compat = sys.argv[2] if len(sys.argv) > 2 else ""
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
viewer_harness.XWINDOW = os.path.join(build, "tests", "xwindow")
WHITE = STRIPBOOK_PAGES[-1]
PROGRAMS = [
    ("stripview", os.path.join(build, "viewers", "stripview"), STRIPVIEW_PICTURE),
    ("stripbook", os.path.join(build, "viewers", "stripbook"), STRIPBOOK_PAGES[0]),
    ("bare SDL 1.2", os.path.join(build, "bench", "bare_sdl"), WHITE),
    ("Xlib XNextEvent", os.path.join(build, "bench", "bare_xlib"), WHITE),
]


def switches_and_cpu(pid):
    """Context switches of all of pid's threads, and its processor time."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as status:
            for line in status:
                if line.endswith("ctxt_switches:\t" + line.split("\t")[-1]):
                    total += int(line.split()[-1])
    return total, viewer_harness.waiting.cpu_seconds(pid)


def memory_and_threads(pid):
    with open("/proc/%d/status" % pid) as status:
        fields = dict(line.split(":", 1) for line in status)
    return int(fields["VmHWM"].split()[0]) / 1024, int(fields["Threads"])


def shows(seen, expected, scaled):
    """Whether a window's (width, height, pixels) show expected. The exact
    picture is told at once; a fitted one takes longer to judge."""
    if seen is None:
        return False
    if seen[:2] == (WIDTH, HEIGHT):
        return seen[2] == expected
    return viewer_harness.whole_picture_difference(seen, expected, scaled) == ""


def first_picture(viewer, expected, start):
    """Seconds from start until the window shows expected (fitted, if SDL scales)."""
    scaled = viewer.scales()
    end = start + 30
    while time.monotonic() < end:
        if shows(viewer.grab_sized(), expected, scaled):
            return time.monotonic() - start
        if viewer.proc.poll() is not None:
            break
    raise AssertionError("%s never showed its first picture" % viewer.proc.args)


def measure(start_viewer, expected):
    firsts, rows = [], []
    for _ in range(runs):
        start = time.monotonic()
        viewer = start_viewer()
        try:
            viewer.wait_for_window()
            firsts.append(first_picture(viewer, expected, start))
            time.sleep(0.5)
            before = switches_and_cpu(viewer.proc.pid)
            time.sleep(seconds)
            after = switches_and_cpu(viewer.proc.pid)
            rows.append(((after[0] - before[0]) / seconds, 1000 * (after[1] - before[1]) / seconds,
                         *memory_and_threads(viewer.proc.pid)))
        finally:
            viewer.stop()
    wake, cpu, memory, threads = (statistics.median(column) for column in zip(*rows))
    return "%.1f | %.2f | %.1f | %d | %.0f" % (wake, cpu, memory, threads,
                                               1000 * statistics.median(firsts))


def sdl_env(sdl, driver=None):
    """The variables that choose the SDL, and the driver if one is named."""
    env = {"LD_LIBRARY_PATH": compat} if sdl == "sdl12-compat" else {}
    if driver:
        env["SDL_VIDEODRIVER"] = driver
    return env


def cases(sdls, native_wayland=False):
    """(name, SDL, program, expected picture) for each program on each SDL;
    on native Wayland only what has a Wayland driver."""
    for name, program, expected in PROGRAMS:
        if "Xlib" in name:
            if not native_wayland:
                yield name, "none", program, expected
            continue
        for sdl in sdls:
            if sdl == "sdl12-compat" or not native_wayland:
                yield name, sdl, program, expected


def main():
    sdls = ["classic SDL 1.2"] + (["sdl12-compat"] if compat else [])
    print("| program | SDL | display | wake-ups/s | CPU ms/s | peak RSS MB | threads "
          "| first picture ms |")
    print("|---|---|---|---|---|---|---|---|")
    server = XServer()
    try:
        for name, sdl, program, expected in cases(sdls):
            env = dict(os.environ, **sdl_env(sdl))
            row = measure(lambda: Viewer(program, display=server.display, env=env), expected)
            print("| %s | %s | X (Xvfb) | %s |" % (name, sdl, row), flush=True)
    finally:
        server.stop()
    if not shutil.which("sway"):
        return
    from viewers_wayland_test import Sway, WaylandViewer
    for xwayland in (True, False):
        display = "XWayland (sway)" if xwayland else "Wayland (sway)"
        sway = Sway(xwayland=xwayland, rules=["for_window [title=.*] floating enable"])
        try:
            for name, sdl, program, expected in cases(sdls, native_wayland=not xwayland):
                env = sdl_env(sdl, None if xwayland else "wayland")
                row = measure(lambda: WaylandViewer(sway, program, sway.x_display, env),
                              expected)
                print("| %s | %s | %s | %s |" % (name, sdl, display, row), flush=True)
        finally:
            sway.stop()


main()
