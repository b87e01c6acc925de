"""What the viewers' end-to-end tests share, wherever they run: the pictures
the viewers must show, built here from the grid geometry; comparing what a
window shows with them; private X servers; and a viewer run as a real process,
its window found, read back and sent keys and close requests."""

import grp
import itertools
import os
import pwd
import resource
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

import waiting
from waiting import RUN_UNDER

# The programs and the window tool, set by the script that uses this module.
STRIPVIEW = STRIPBOOK = XWINDOW = None
TIMEOUT = 60
WIDTH, HEIGHT = 800, 600
# A window whose picture has not changed for this long, while its program used
# almost no processor time and was asleep, shows what it is going to show; so
# does one whose program has been at work for much longer without showing a
# new frame: a bound for a program that spins, not for one that draws slowly
# (under memcheck, Mesa's software OpenGL takes 15 s of a free core to show
# the first frame on a 30-bit screen).
STILL_SECONDS = 1.0
# How long a viewer may take to map its window, Wine's start included.
WINDOW_SECONDS = 15 * waiting.SLOWER
BUSY_STILL_SECONDS = 20.0 * waiting.SLOWER


# --- expected pictures -----------------------------------------------------------

def all_strips(n, k):
    return [s for s in itertools.product(range(k), repeat=n)
            if all(a != b for a, b in zip(s, s[1:]))]


# The strips that each expected picture shows, and the number of the first in
# its program's walk, for saying where a picture is wrong.
STRIPS_SHOWN = {}


def picture(strips, grey_of_value, first_number=1):
    """White screen; strip i at X = 10 + 100 (i mod 8), Y = 10 + 120 (i div 8):
    a two-column black bar left of it, cells of 20 x 61 outlined in black."""
    image = bytearray(b"\xff" * (WIDTH * HEIGHT * 3))

    def box(x0, y0, x1, y1, level):
        run = bytes([level]) * (3 * (x1 - x0 + 1))
        for y in range(y0, y1 + 1):
            image[3 * (y * WIDTH + x0):3 * (y * WIDTH + x1 + 1)] = run

    for index, strip in enumerate(strips):
        x, y = 10 + 100 * (index % 8), 10 + 120 * (index // 8)
        box(x - 2, y, x - 1, y + 80, 0)
        for i, value in enumerate(strip):
            left = x + 20 * i
            box(left, y, left + 19, y + 60, 0)
            box(left + 1, y + 1, left + 18, y + 59, grey_of_value[value])
    image = bytes(image)
    STRIPS_SHOWN[image] = (strips, first_number)
    return image


STRIPVIEW_PICTURE = picture(all_strips(4, 3), [200, 150, 100])
BOOK_STRIPS = all_strips(4, 5)
STRIPBOOK_PAGES = [picture(BOOK_STRIPS[p:p + 40], [250, 200, 150, 100, 50], p + 1)
                   for p in range(0, 320, 40)] + [picture([], [])]


def place_in_grid(x, y, expected):
    """Which part of which strip of the expected picture (x, y) belongs to."""
    strips, first_number = STRIPS_SHOWN.get(expected, ([], 1))
    column, row = (x - 8) // 100, (y - 10) // 120
    left, top = 10 + 100 * column, 10 + 120 * row
    index = 8 * row + column
    if not (0 <= column < 8 and 0 <= row and top <= y):
        return "outside the grid"
    if index >= len(strips):
        return "where no strip is drawn"
    strip = "strip %d %s (row %d, column %d)" % (
        first_number + index, "".join(map(str, strips[index])), row + 1, column + 1)
    if x < left and y <= top + 80:
        return "the bar of " + strip
    cell = (x - left) // 20
    if 0 <= cell < len(strips[index]) and y <= top + 60:
        on_edge = (x - left) % 20 in (0, 19) or y in (top, top + 60)
        return "%s of cell %d of %s" % ("the outline" if on_edge else "the inside", cell, strip)
    return "beside " + strip


def describe_difference(seen, expected):
    """"" when seen is expected, else where and how it differs first."""
    if seen == expected:
        return ""
    if seen is None:
        return "no picture could be read"
    wrong = [i for i in range(0, len(expected), 3) if seen[i:i + 3] != expected[i:i + 3]]
    if not wrong:
        return "pictures equal"
    first = wrong[0] // 3
    x, y = first % WIDTH, first // WIDTH
    return "%d pixels differ, first at (%d, %d), %s: %s instead of %s" % (
        len(wrong), x, y, place_in_grid(x, y, expected),
        tuple(seen[wrong[0]:wrong[0] + 3]), tuple(expected[wrong[0]:wrong[0] + 3]))


# --- a picture fitted to a window of another size ------------------------------------

def colours(rgb):
    return {rgb[i:i + 3] for i in range(0, len(rgb), 3)}


def white_box(rgb, width):
    """The smallest box (left, top, right, bottom) holding every white pixel."""
    white = [i // 3 for i in range(0, len(rgb), 3) if rgb[i:i + 3] == b"\xff\xff\xff"]
    if not white:
        return 0, 0, 0, 0
    xs, ys = [i % width for i in white], [i // width for i in white]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def whole_picture_difference(seen, expected, scaled):
    """"" when a window's (width, height, pixels) show all of expected: fitted
    to the window in expected's colours only, where SDL scales, else from the
    window's top left corner as much of it as the window holds."""
    if seen is None:
        return "no picture could be read"
    width, height, rgb = seen
    if not scaled:
        w, h = min(width, WIDTH), min(height, HEIGHT)
        shown = b"".join(rgb[3 * width * y:3 * (width * y + w)] for y in range(h))
        if shown == b"".join(expected[3 * WIDTH * y:3 * (WIDTH * y + w)] for y in range(h)):
            return ""
        return "the top left %dx%d of a %dx%d window is not the picture's" % (w, h, width, height)
    extra = colours(rgb) - colours(expected)
    if extra:
        return "%d colours that the picture does not have, such as %r, in a %dx%d window" % (
            len(extra), sorted(extra)[0], width, height)
    # Fitted to the window, the picture keeps its proportions and reaches two
    # opposite edges of it; its white ground shows where it lies.
    left, top, right, bottom = white_box(rgb, width)
    if (abs((right - left) - (bottom - top) * WIDTH / HEIGHT) > 0.02 * (right - left) + 1 or
            not ((left, right) == (0, width) or (top, bottom) == (0, height))):
        return "the picture's ground at %r in a %dx%d window" % (
            (left, top, right, bottom), width, height)
    return ""


def parse_ppm(data):
    """(width, height, RGB pixels) of a binary PPM with 8-bit channels, or None."""
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not match:
        return None
    width, height, rgb = int(match[1]), int(match[2]), data[match.end():]
    return (width, height, rgb) if len(rgb) == 3 * width * height else None


def uses_sdl2(pid):
    """Whether process pid runs on sdl12-compat, which fits the picture to its window."""
    with open("/proc/%d/maps" % pid) as maps:
        return "libSDL2" in maps.read()


def uses_sdl3(pid):
    """Whether process pid runs on SDL3, under sdl2-compat under sdl12-compat."""
    with open("/proc/%d/maps" % pid) as maps:
        return "libSDL3" in maps.read()


def classic(program):
    """Whether program would run on classic SDL 1.2 here."""
    proc = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=TIMEOUT)
    library = next((line.split("=>")[1].split()[0] for line in proc.stdout.splitlines()
                    if "libSDL-1.2" in line), "")
    with open(os.path.realpath(library), "rb") as lib:
        return b"libSDL2" not in lib.read()


# --- PNG, for the screenshots in the README ------------------------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, rgb):
    rows = b"".join(b"\0" + rgb[3 * WIDTH * y:3 * WIDTH * (y + 1)] for y in range(HEIGHT))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
                  png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def read_png(path):
    """The RGB pixels of a PNG as write_png makes them (8-bit RGB, no filters)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    rows = zlib.decompress(idat)
    stride = 1 + 3 * WIDTH
    assert all(rows[y * stride] == 0 for y in range(HEIGHT)), "filtered PNG rows"
    return b"".join(rows[y * stride + 1:(y + 1) * stride] for y in range(HEIGHT))


# --- driving the X server -------------------------------------------------------------

def x_env(display):
    return dict(os.environ, DISPLAY=display)


def xdotool(*args, display=None):
    subprocess.run(["xdotool", *args], check=True, timeout=TIMEOUT,
                   env=x_env(display or os.environ["DISPLAY"]))


def without_display():
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


class XServer:
    """A private Xvfb with one screen of the given depth, and, if asked, a real
    window manager (openbox) on it; stopped again by its pid."""

    def __init__(self, depth=24, window_manager=False, auth=None, resets=False):
        """auth: a file of the cookies that the server takes, as after xauth;
        resets: it resets whenever its last client leaves, as xvfb-run's does."""
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x%d" % depth,
             "-nolisten", "tcp"] + ([] if resets else ["-noreset"]) +
            (["-auth", auth] if auth else []),
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.stop()
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number
        self.window_manager = None
        if window_manager:
            self.window_manager = subprocess.Popen(
                ["openbox", "--sm-disable"], env=x_env(self.display),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            end = time.monotonic() + TIMEOUT
            while subprocess.run(["xdotool", "get_num_desktops"], env=x_env(self.display),
                                 capture_output=True).returncode != 0:
                if time.monotonic() > end:
                    self.stop()
                    raise AssertionError("openbox did not start")
                time.sleep(0.05)

    def stop(self):
        for proc in (self.window_manager, self.server):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()


def write_cookie(path, cookie):
    """An X authority file that gives cookie (16 bytes) for every display."""
    def counted(data):
        return struct.pack(">H", len(data)) + data
    with open(path, "wb") as out:  # family: any; address and display: any
        out.write(struct.pack(">H", 0xFFFF) + counted(b"") + counted(b"") +
                  counted(b"MIT-MAGIC-COOKIE-1") + counted(cookie))


def switches(pid):
    """How often all of process pid's threads have given up the processor."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as status:
            total += sum(int(line.split()[1]) for line in status if "ctxt_switches" in line)
    return total


def status_fields(pid):
    with open("/proc/%d/status" % pid) as status:
        return dict(line.split(":", 1) for line in status)


def user_of_its_own():
    """A user id that no account has and no process runs as (with nogroup's
    group), for a case that limits one user's processes: nobody's own may
    come and go meanwhile, as other tests run theirs."""
    group = grp.getgrnam("nogroup").gr_gid
    for uid in itertools.count(40000 + os.getpid() % 20000):
        try:
            pwd.getpwuid(uid)
        except KeyError:
            if threads_of_user(uid) == 0:
                return pwd.struct_passwd(("strips%d" % uid, "x", uid, group, "", "/", "/bin/sh"))


def threads_of_user(uid):
    """How many threads the processes of user uid have, which ulimit -u counts."""
    threads = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fields = status_fields(int(pid))
        except OSError:
            continue
        if int(fields["Uid"].split()[0]) == uid:
            threads += int(fields["Threads"])
    return threads


def wakes_a_second(pid, seconds=2):
    """How often process pid woke a second over the next seconds."""
    before = switches(pid)
    time.sleep(seconds)
    return (switches(pid) - before) / seconds


class Viewer:
    """One run of a viewer, with its window once it is mapped."""

    end_seconds = waiting.END_SECONDS  # how long it may take to end once it should
    busy_still_seconds = BUSY_STILL_SECONDS

    def __init__(self, program, args=(), display=None, ignored=(), env=None, closed=(),
                 limits=None, user=None):
        """Starts program in env (by default ours) on X display display (by
        default ours), with the signals in ignored ignored, the descriptors
        in closed closed and the resource limits in limits ({RLIMIT_…: n}),
        as user (a pwd entry) if given; a display of "" leaves DISPLAY unset."""
        self.display = os.environ.get("DISPLAY", "") if display is None else display
        env = {k: v for k, v in (env or os.environ).items() if k != "DISPLAY"}
        if self.display:
            env["DISPLAY"] = self.display

        def child_setup():
            for sig in ignored:
                signal.signal(sig, signal.SIG_IGN)
            for fd in closed:
                os.close(fd)
            for limit, value in (limits or {}).items():
                resource.setrlimit(limit, (value, value))
            if user:
                os.setgroups([])
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)
        self.proc = subprocess.Popen(RUN_UNDER + [program, *args], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=env, preexec_fn=child_setup)
        self.window = None

    def xwindow(self, *args, check=True):
        return subprocess.run([XWINDOW, *args], capture_output=True, timeout=TIMEOUT,
                              env=x_env(self.display), check=check)

    def xdotool(self, *args):
        xdotool(*args, display=self.display)

    def wait_for_window(self, replaced=0):
        end = time.monotonic() + WINDOW_SECONDS
        while self.window is None:
            if self.proc.poll() is not None:
                self.said_before = self.proc.stderr.read()  # kept for wait_for_exit_quietly
                raise AssertionError("viewer ended before its window appeared: %r"
                                     % self.said_before)
            if time.monotonic() > end:
                raise AssertionError("no 800x600 window appeared")
            found = self.xwindow("find", check=False)
            if found.returncode == 0:
                self.window = found.stdout.decode().strip()
            else:
                time.sleep(0.05)
        # As a window manager would: the new window gets the keyboard focus (an
        # earlier program may have left it nowhere), and the pointer rests inside.
        try:
            self.xdotool("windowfocus", self.window)
            self.xdotool("mousemove", "--window", self.window, "400", "300")
        except subprocess.CalledProcessError:
            # SDL2 and SDL3 may put a window away for another (one fit for
            # OpenGL, or, where OpenGL fails, a plain one again) just after it
            # was found; the program goes on to show the last.
            if self.proc.poll() is not None or replaced >= 3:
                raise
            self.window = None
            self.wait_for_window(replaced + 1)

    def grab_sized(self):
        """(width, height, RGB pixels) of what the window shows, or None."""
        result = self.xwindow("grab", self.window, check=False)
        if result.returncode != 0 and self.proc.poll() is None:
            # SDL2 may put its first window away for one fit for OpenGL, later
            # than it was found when the program runs slowly.
            found = self.xwindow("find", check=False)
            if found.returncode == 0:
                self.window = found.stdout.decode().strip()
        return parse_ppm(result.stdout) if result.returncode == 0 else None

    def grab(self):
        """The window's RGB pixels, or None unless it is 800 x 600."""
        seen = self.grab_sized()
        return seen[2] if seen is not None and seen[:2] == (WIDTH, HEIGHT) else None

    def scales(self):
        return uses_sdl2(self.proc.pid)

    def wait_for_picture(self, expected):
        """The window's picture once it equals expected. Otherwise an assertion
        error with the first difference, as soon as the window has stood still
        (no new frame for STILL_SECONDS with its program nearly idle meanwhile,
        or for BUSY_STILL_SECONDS) or the program has ended."""
        return self.wait_until(self.grab, lambda seen: describe_difference(seen, expected))

    def wait_for_whole_picture(self, expected):
        """The same for a window of any size: it must show all of expected,
        fitted to it where SDL scales (whole_picture_difference)."""
        scaled = self.scales()
        return self.wait_until(self.grab_sized,
                               lambda seen: whole_picture_difference(seen, expected, scaled))

    def wait_until(self, grab, difference):
        seen = grab()
        problem = difference(seen)
        since = looked = time.monotonic()  # when seen came; when cpu was read
        cpu = self.cpu_seconds()
        while problem:
            if self.proc.poll() is not None:
                raise AssertionError("the viewer ended %s; its window showed: %s" % (
                    waiting.status_text(self.proc.returncode), problem))
            time.sleep(0.05)
            latest, now = grab(), time.monotonic()
            if latest != seen:
                seen, since, looked = latest, now, now
                problem = difference(seen)
                cpu = self.cpu_seconds()
                continue
            if now - looked >= STILL_SECONDS:
                used = self.cpu_seconds()
                idle = None not in (cpu, used) and used - cpu < 0.1 * (now - looked) and \
                    not waiting.runnable(self.proc.pid)
                if idle or now - since >= self.busy_still_seconds:
                    raise AssertionError("no new frame for %.1f s: %s" % (now - since, problem))
                looked, cpu = now, used
        return seen

    def cpu_seconds(self):
        """The processor time the program has used, or None where it is not known."""
        return waiting.cpu_seconds(self.proc.pid)

    def still_running_after(self, seconds):
        try:
            self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return True
        return False

    def press_key(self):
        self.xdotool("key", "space")

    def request_close(self):
        self.xwindow("close", self.window)

    def wait_for_exit(self):
        """The exit status; anything the program wrote goes to our standard error.
        A memory checker's report fails the case, also for a program that was
        stopped, whose exit status cannot carry it."""
        status = waiting.wait_for_end(self.proc, "the viewer", self.end_seconds)
        said = self.proc.stderr.read().decode(errors="replace")
        sys.stderr.write(self.proc.stdout.read().decode(errors="replace"))
        sys.stderr.write(said)
        self.proc.stdout.close()
        self.proc.stderr.close()
        report = waiting.memcheck_report(said)
        if report:
            raise AssertionError("the memory checker reported: %s" % report)
        return status

    def wait_for_exit_quietly(self):
        """The exit status, what it wrote on standard error kept in said."""
        status = waiting.wait_for_end(self.proc, "the viewer", self.end_seconds)
        self.said = (getattr(self, "said_before", b"") +
                     self.proc.stderr.read()).decode(errors="replace")
        self.proc.stdout.close()
        self.proc.stderr.close()
        return status

    def stop(self):
        if self.proc.stdout.closed:
            return
        if self.proc.poll() is None:
            self.proc.kill()
        self.wait_for_exit()


class ViewerTest(unittest.TestCase):
    def own(self, viewer):
        """Stops, by the end of the test, the viewer just started; and stops at
        once the one started before it, which a failed subtest may leave
        running, so that only one window is looked for at a time."""
        for earlier in getattr(self, "viewers", []):
            earlier.stop()
        self.viewers = [viewer]
        self.addCleanup(viewer.stop)
        return viewer

    def start(self, program, args=(), display=None, ignored=(), env=None):
        viewer = self.own(Viewer(program, args, display, ignored, env))
        viewer.wait_for_window()
        return viewer

    def private_server(self, **kwargs):
        server = XServer(**kwargs)
        self.addCleanup(server.stop)
        return server.display


