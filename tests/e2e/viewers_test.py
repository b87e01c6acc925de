"""The viewers, run as real processes in a real X server (DISPLAY), driven by
real key presses, pointer events and close requests, their windows read back
pixel for pixel and compared with pictures built here from the grid geometry."""

import itertools
import os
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

# The programs, the window tool and the folders, from the command line (or, for
# a suite that uses this one, set by it).
STRIPVIEW = STRIPBOOK = XWINDOW = SCREENSHOTS = DOCS = None
TIMEOUT = 60
WIDTH, HEIGHT = 800, 600
# A window whose picture has not changed for this long, while its program used
# almost no processor time, shows what it is going to show; so does one whose
# program has been busy for longer without showing a new frame.
STILL_SECONDS = 1.0
# How long a viewer may take to map its window, Wine's start included.
WINDOW_SECONDS = 15 * waiting.SLOWER
BUSY_STILL_SECONDS = 3.0 * waiting.SLOWER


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


class XServer:
    """A private Xvfb with one screen of the given depth, and, if asked, a real
    window manager (openbox) on it; stopped again by its pid."""

    def __init__(self, depth=24, window_manager=False):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x%d" % depth,
             "-nolisten", "tcp", "-noreset"],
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


class Viewer:
    """One run of a viewer, with its window once it is mapped."""

    end_seconds = waiting.END_SECONDS  # how long it may take to end once it should
    busy_still_seconds = BUSY_STILL_SECONDS

    def __init__(self, program, args=(), display=None, ignored=(), env=None):
        self.display = display or os.environ["DISPLAY"]
        env = dict(env or os.environ, DISPLAY=self.display)

        def child_setup():
            for sig in ignored:
                signal.signal(sig, signal.SIG_IGN)
        self.proc = subprocess.Popen(RUN_UNDER + [program, *args], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=env, preexec_fn=child_setup)
        self.window = None

    def xwindow(self, *args, check=True):
        return subprocess.run([XWINDOW, *args], capture_output=True, timeout=TIMEOUT,
                              env=x_env(self.display), check=check)

    def xdotool(self, *args):
        xdotool(*args, display=self.display)

    def wait_for_window(self):
        end = time.monotonic() + WINDOW_SECONDS
        while self.window is None:
            if self.proc.poll() is not None:
                raise AssertionError("viewer ended before its window appeared: %r"
                                     % self.proc.stderr.read())
            if time.monotonic() > end:
                raise AssertionError("no 800x600 window appeared")
            found = self.xwindow("find", check=False)
            if found.returncode == 0:
                self.window = found.stdout.decode().strip()
            else:
                time.sleep(0.05)
        # As a window manager would: the new window gets the keyboard focus (an
        # earlier program may have left it nowhere), and the pointer rests inside.
        self.xdotool("windowfocus", self.window)
        self.xdotool("mousemove", "--window", self.window, "400", "300")

    def grab(self):
        result = self.xwindow("grab", self.window, check=False)
        header = b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT)
        if result.returncode != 0 or not result.stdout.startswith(header):
            return None
        return result.stdout[len(header):]

    def wait_for_picture(self, expected):
        """The window's picture once it equals expected. Otherwise an assertion
        error with the first difference, as soon as the window has stood still
        (no new frame for STILL_SECONDS with its program nearly idle meanwhile,
        or for BUSY_STILL_SECONDS) or the program has ended."""
        seen = self.grab()
        since = looked = time.monotonic()  # when seen came; when cpu was read
        cpu = self.cpu_seconds()
        while seen != expected:
            if self.proc.poll() is not None:
                raise AssertionError("the viewer ended %s; its window showed: %s" % (
                    waiting.status_text(self.proc.returncode),
                    describe_difference(seen, expected)))
            time.sleep(0.05)
            latest, now = self.grab(), time.monotonic()
            if latest != seen:
                seen, since, looked = latest, now, now
                cpu = self.cpu_seconds()
                continue
            if now - looked >= STILL_SECONDS:
                used = self.cpu_seconds()
                idle = None not in (cpu, used) and used - cpu < 0.1 * (now - looked)
                if idle or now - since >= self.busy_still_seconds:
                    raise AssertionError("no new frame for %.1f s: %s" % (
                        now - since, describe_difference(seen, expected)))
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
        """The exit status; anything the program wrote goes to our standard error."""
        status = waiting.wait_for_end(self.proc, "the viewer", self.end_seconds)
        sys.stderr.write(self.proc.stdout.read().decode(errors="replace"))
        sys.stderr.write(self.proc.stderr.read().decode(errors="replace"))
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

    def start(self, program, args=(), display=None, ignored=()):
        viewer = self.own(Viewer(program, args, display, ignored))
        viewer.wait_for_window()
        return viewer

    def private_server(self, **kwargs):
        server = XServer(**kwargs)
        self.addCleanup(server.stop)
        return server.display


# Shift, Ctrl, Alt, Super, AltGr and the lock keys (twice, to leave them as found).
LONE_MODIFIERS = ("shift", "ctrl", "alt", "super", "ISO_Level3_Shift", "Caps_Lock",
                  "Caps_Lock", "Num_Lock", "Num_Lock")


class Stripview(ViewerTest):
    def test_shows_all_strips_ignores_other_input_and_ends_on_a_key(self):
        viewer = self.start(STRIPVIEW)
        shown = viewer.wait_for_picture(STRIPVIEW_PICTURE)
        write_png(os.path.join(SCREENSHOTS, "stripview.png"), shown)

        xdotool("keyup", "a")  # a release with no press before it
        xdotool("mousemove", "--window", viewer.window, "200", "100")
        xdotool("click", "1")
        xdotool("key", *LONE_MODIFIERS)
        self.assertTrue(viewer.still_running_after(0.5), "ended without a key press")

        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_a_modifier_held_while_the_window_gains_the_focus_is_no_key(self):
        xdotool("keydown", "ctrl")
        try:
            viewer = self.start(STRIPVIEW)  # focuses its window
            viewer.wait_for_picture(STRIPVIEW_PICTURE)
        finally:
            xdotool("keyup", "ctrl")
        self.assertTrue(viewer.still_running_after(0.5), "ended without a key press")
        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_the_picture_comes_back_after_being_covered(self):
        viewer = self.start(STRIPVIEW)
        viewer.wait_for_picture(STRIPVIEW_PICTURE)
        for _ in range(2):
            viewer.xwindow("cover", viewer.window)
            viewer.wait_for_picture(STRIPVIEW_PICTURE)
        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_close_request_ends_it_and_arguments_change_nothing(self):
        viewer = self.start(STRIPVIEW, ["--fullscreen", "-h", "3"])
        viewer.wait_for_picture(STRIPVIEW_PICTURE)
        viewer.request_close()
        self.assertEqual(viewer.wait_for_exit(), 0)


class Stripbook(ViewerTest):
    def test_page_table(self):
        firsts_and_lasts = [
            ((0, 1, 0, 1), (0, 3, 1, 4)), ((0, 3, 2, 0), (1, 0, 4, 3)),
            ((1, 2, 0, 1), (1, 4, 1, 4)), ((1, 4, 2, 0), (2, 1, 4, 3)),
            ((2, 3, 0, 1), (3, 0, 2, 4)), ((3, 0, 3, 0), (3, 2, 4, 3)),
            ((3, 4, 0, 1), (4, 1, 2, 4)), ((4, 1, 3, 0), (4, 3, 4, 3))]
        for page, (first, last) in enumerate(firsts_and_lasts):
            self.assertEqual(BOOK_STRIPS[40 * page], first)
            self.assertEqual(BOOK_STRIPS[40 * page + 39], last)
        self.assertEqual(len(BOOK_STRIPS), 320)

    def test_nine_pages_each_waited_on_and_a_close_request_turns_the_page(self):
        viewer = self.start(STRIPBOOK)
        for page, expected in enumerate(STRIPBOOK_PAGES, start=1):
            try:
                shown = viewer.wait_for_picture(expected)
            except AssertionError as error:
                raise AssertionError("page %d: %s" % (page, error)) from None
            if page == 1:
                write_png(os.path.join(SCREENSHOTS, "stripbook-page1.png"), shown)
            self.assertIsNone(viewer.proc.poll(), "ended before its ninth pause")
            if page == 3:
                viewer.request_close()
            else:
                viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_the_page_turns_on_the_press_not_the_release(self):
        viewer = self.start(STRIPBOOK)
        viewer.wait_for_picture(STRIPBOOK_PAGES[0])
        xdotool("keydown", "space")
        try:
            viewer.wait_for_picture(STRIPBOOK_PAGES[1])
        finally:
            xdotool("keyup", "space")
        self.assertTrue(viewer.still_running_after(0.3), "the release turned a page too")
        viewer.wait_for_picture(STRIPBOOK_PAGES[1])


class EndingSignals(ViewerTest):
    def test_sigterm_and_sigint_end_a_paused_viewer_by_that_signal(self):
        for program, first in ((STRIPVIEW, STRIPVIEW_PICTURE), (STRIPBOOK, STRIPBOOK_PAGES[0])):
            for sig in (signal.SIGTERM, signal.SIGINT):
                with self.subTest(program=os.path.basename(program), signal=sig.name):
                    viewer = self.start(program)
                    viewer.wait_for_picture(first)
                    viewer.proc.send_signal(sig)
                    self.assertEqual(viewer.wait_for_exit(), -sig)

    def test_a_signal_ignored_at_start_stays_ignored(self):
        viewer = self.start(STRIPVIEW, ignored=(signal.SIGINT, signal.SIGTERM))
        viewer.wait_for_picture(STRIPVIEW_PICTURE)
        viewer.proc.send_signal(signal.SIGINT)
        viewer.proc.send_signal(signal.SIGTERM)
        self.assertTrue(viewer.still_running_after(0.5), "ended by an ignored signal")
        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)


class UnderAWindowManager(ViewerTest):
    def test_picture_survives_iconify_and_desktop_switch_and_the_close_button_ends_it(self):
        display = self.private_server(window_manager=True)
        viewer = self.start(STRIPVIEW, display=display)
        viewer.wait_for_picture(STRIPVIEW_PICTURE)
        viewer.xdotool("key", "alt+Tab")  # the window manager takes it, but Alt comes first
        for away, back in ((("windowminimize", viewer.window), ("windowactivate", viewer.window)),
                           (("set_desktop", "1"), ("set_desktop", "0"))):
            viewer.xdotool(*away)
            time.sleep(0.3)
            viewer.xdotool(*back)
            viewer.wait_for_picture(STRIPVIEW_PICTURE)
        self.assertIsNone(viewer.proc.poll(), "ended without a key press")

        x, y, width, _ = map(int, viewer.xwindow("frame", viewer.window).stdout.split())
        viewer.xdotool("mousemove", str(x + width - 11), str(y + 9), "click", "1")
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_a_key_turns_a_page(self):
        display = self.private_server(window_manager=True)
        viewer = self.start(STRIPBOOK, display=display)
        viewer.wait_for_picture(STRIPBOOK_PAGES[0])
        viewer.press_key()
        viewer.wait_for_picture(STRIPBOOK_PAGES[1])


class DeepScreen(ViewerTest):
    def test_a_30_bit_screen_shows_the_picture_or_is_refused_with_a_message(self):
        # sdl12-compat converts to the screen's 10 bits a channel; classic SDL
        # cannot, and the viewer says so instead of showing a black window
        # (which may be mapped for a moment before that).
        display = self.private_server(depth=30)
        for program, name, first in ((STRIPVIEW, "stripview", STRIPVIEW_PICTURE),
                                     (STRIPBOOK, "stripbook", STRIPBOOK_PAGES[0])):
            with self.subTest(program=name):
                viewer = self.own(Viewer(program, display=display))
                end = time.monotonic() + TIMEOUT
                while viewer.proc.poll() is None and time.monotonic() < end:
                    found = viewer.xwindow("find", check=False)
                    if found.returncode == 0:
                        viewer.window = found.stdout.decode().strip()
                        if viewer.grab() == first:
                            break
                    time.sleep(0.05)
                if viewer.proc.poll() is None:
                    self.assertEqual(viewer.grab(), first, "neither the picture nor a refusal")
                    viewer.stop()
                    continue
                self.assertEqual(viewer.proc.returncode, 1)
                self.assertRegex(viewer.proc.stderr.read().decode(),
                                 r"^%s: cannot draw on this screen: .*10 a colour channel" % name)


def without_display():
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


class WithoutDisplay(unittest.TestCase):
    def test_viewers_fail_at_once_with_only_a_message(self):
        for empty_driver in (False, True):  # an empty SDL_VIDEODRIVER counts as unset
            env = without_display()
            if empty_driver:
                env["SDL_VIDEODRIVER"] = ""
            for program, name in ((STRIPVIEW, "stripview"), (STRIPBOOK, "stripbook")):
                started = time.monotonic()
                result = subprocess.run(RUN_UNDER + [program], env=env,
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        timeout=TIMEOUT)
                took = time.monotonic() - started
                self.assertEqual(result.returncode, 1, name)
                self.assertEqual(result.stdout, b"", name)
                last_line = result.stderr.decode().splitlines()[-1]
                self.assertRegex(last_line,
                                 r"^%s: cannot open an 800x600 window: no display" % name)
                # A few seconds, or what a memory checker's start-up adds to them.
                self.assertLess(took, 30 if RUN_UNDER else 5, name)

    def test_on_a_terminal_only_the_message_shows_and_the_terminal_is_untouched(self):
        # Run in tmux, a real terminal emulator; with TERM unset and with TERM set.
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        for term in (None, "xterm"):
            for program, name in ((STRIPVIEW, "stripview"), (STRIPBOOK, "stripbook")):
                with self.subTest(program=name, term=term):
                    server = ["tmux", "-L", "strips-%d-%s-%s" % (os.getpid(), name, term),
                              "-f", "/dev/null"]
                    self.addCleanup(subprocess.run, server + ["kill-server"],
                                    capture_output=True)
                    before, after = os.path.join(work, "before"), os.path.join(work, "after")
                    setting = "TERM=%s" % term if term else "-u TERM"
                    script = ("stty -g >%s; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                              "%s %s; echo \"[status $?]\"; stty -g >%s; sleep 60"
                              % (before, setting, shlex.join(RUN_UNDER + [program]), after))
                    subprocess.run(server + ["new-session", "-d", "-x", "150", "-y", "20",
                                             "sh", "-c", script], check=True, timeout=TIMEOUT)
                    title = subprocess.run(server + ["display", "-p", "#{pane_title}"],
                                           capture_output=True, timeout=TIMEOUT).stdout
                    end = time.monotonic() + TIMEOUT
                    screen = ""
                    while "[status" not in screen and time.monotonic() < end:
                        time.sleep(0.1)
                        screen = subprocess.run(server + ["capture-pane", "-p"],
                                                capture_output=True, text=True,
                                                timeout=TIMEOUT).stdout
                    lines = [line for line in screen.splitlines() if line.strip()]
                    self.assertEqual(len(lines), 2, screen)
                    self.assertRegex(lines[0], r"^%s: cannot open an 800x600 window: " % name)
                    self.assertEqual(lines[1], "[status 1]")
                    with open(before) as b, open(after) as a:
                        self.assertEqual(b.read(), a.read())
                    self.assertEqual(subprocess.run(
                        server + ["display", "-p", "#{pane_title}"], capture_output=True,
                        timeout=TIMEOUT).stdout, title)


class Screenshots(unittest.TestCase):
    """The pictures in the README are what the programs show."""

    def test_committed_screenshots_are_true(self):
        for name, expected in (("stripview.png", STRIPVIEW_PICTURE),
                               ("stripbook-page1.png", STRIPBOOK_PAGES[0])):
            self.assertEqual(read_png(os.path.join(DOCS, name)), expected, name)


if __name__ == "__main__":
    STRIPVIEW, STRIPBOOK, XWINDOW, SCREENSHOTS, DOCS = sys.argv[1:6]
    if not os.environ.get("DISPLAY"):
        sys.exit("viewers_test: needs an X display in DISPLAY (scripts/test.sh starts one)")
    server = None
    if RUN_UNDER:
        # The checked run goes beside the plain one, which has DISPLAY to itself.
        server = XServer()
        os.environ["DISPLAY"] = server.display
        SCREENSHOTS = os.path.join(SCREENSHOTS, "under-memcheck")
    os.makedirs(SCREENSHOTS, exist_ok=True)
    # A connection of our own for the whole run: an X server that resets when its
    # last client leaves (as xvfb-run starts it) would otherwise reset between
    # the tests, and a viewer starting just then would find no display.
    hold = subprocess.Popen([XWINDOW, "hold"], stdin=subprocess.PIPE)
    try:
        waiting.main()
    finally:
        hold.stdin.close()
        hold.wait()
        if server:
            server.stop()
