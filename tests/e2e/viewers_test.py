"""The viewers, run as real processes in a real X server (DISPLAY), driven by
real key presses, pointer events and close requests, their windows read back
pixel for pixel and compared with pictures built here from the grid geometry."""

import itertools
import os
import shlex
import struct
import subprocess
import sys
import time
import unittest
import zlib

STRIPVIEW, STRIPBOOK, XWINDOW, SCREENSHOTS, DOCS = sys.argv[1:6]
TIMEOUT = 60
# A command that every viewer run goes through, such as a memory checker.
RUN_UNDER = shlex.split(os.environ.get("STRIPS_RUN_UNDER", ""))
WIDTH, HEIGHT = 800, 600


# --- expected pictures -----------------------------------------------------------

def all_strips(n, k):
    return [s for s in itertools.product(range(k), repeat=n)
            if all(a != b for a, b in zip(s, s[1:]))]


def picture(strips, grey_of_value):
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
    return bytes(image)


STRIPVIEW_PICTURE = picture(all_strips(4, 3), [200, 150, 100])
BOOK_STRIPS = all_strips(4, 5)
STRIPBOOK_PAGES = [picture(BOOK_STRIPS[p:p + 40], [250, 200, 150, 100, 50])
                   for p in range(0, 320, 40)] + [picture([], [])]


def describe_difference(seen, expected):
    if seen is None:
        return "no picture could be read"
    wrong = [i for i in range(0, len(expected), 3) if seen[i:i + 3] != expected[i:i + 3]]
    if not wrong:
        return "pictures equal"
    first = wrong[0] // 3
    return "%d pixels differ, first at (%d, %d): %s instead of %s" % (
        len(wrong), first % WIDTH, first // WIDTH,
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

def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=TIMEOUT)


class Viewer:
    """One run of a viewer, with its window once it is mapped."""

    def __init__(self, program, args=()):
        self.proc = subprocess.Popen(RUN_UNDER + [program, *args], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.window = None
        end = time.monotonic() + TIMEOUT
        while self.window is None:
            if self.proc.poll() is not None:
                raise AssertionError("viewer ended before its window appeared: %r"
                                     % self.proc.stderr.read())
            if time.monotonic() > end:
                raise AssertionError("no 800x600 window appeared")
            found = subprocess.run([XWINDOW, "find"], capture_output=True, timeout=TIMEOUT)
            if found.returncode == 0:
                self.window = found.stdout.decode().strip()
            else:
                time.sleep(0.05)
        # As a window manager would: the new window gets the keyboard focus (an
        # earlier program may have left it nowhere), and the pointer rests inside.
        xdotool("windowfocus", self.window)
        xdotool("mousemove", "--window", self.window, "400", "300")

    def grab(self):
        result = subprocess.run([XWINDOW, "grab", self.window], capture_output=True,
                                timeout=TIMEOUT)
        header = b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT)
        if result.returncode != 0 or not result.stdout.startswith(header):
            return None
        return result.stdout[len(header):]

    def wait_for_picture(self, expected):
        """The window's picture once it equals expected, or an assertion error."""
        end = time.monotonic() + TIMEOUT
        seen = self.grab()
        while seen != expected and time.monotonic() < end:
            time.sleep(0.05)
            seen = self.grab()
        if seen != expected:
            raise AssertionError(describe_difference(seen, expected))
        return seen

    def still_running_after(self, seconds):
        try:
            self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return True
        return False

    def press_key(self):
        xdotool("key", "space")

    def request_close(self):
        subprocess.run([XWINDOW, "close", self.window], check=True, timeout=TIMEOUT)

    def wait_for_exit(self):
        """The exit status; anything the program wrote goes to our standard error."""
        status = self.proc.wait(timeout=TIMEOUT)
        sys.stderr.write(self.proc.stdout.read().decode(errors="replace"))
        sys.stderr.write(self.proc.stderr.read().decode(errors="replace"))
        self.proc.stdout.close()
        self.proc.stderr.close()
        return status

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.wait_for_exit()


class ViewerTest(unittest.TestCase):
    def start(self, program, args=()):
        viewer = Viewer(program, args)
        self.addCleanup(viewer.stop)
        return viewer


class Stripview(ViewerTest):
    def test_shows_all_strips_ignores_other_input_and_ends_on_a_key(self):
        viewer = self.start(STRIPVIEW)
        shown = viewer.wait_for_picture(STRIPVIEW_PICTURE)
        write_png(os.path.join(SCREENSHOTS, "stripview.png"), shown)

        xdotool("keyup", "a")  # a release with no press before it
        xdotool("mousemove", "--window", viewer.window, "200", "100")
        xdotool("click", "1")
        self.assertTrue(viewer.still_running_after(0.5), "ended without a key press")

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


class WithoutDisplay(unittest.TestCase):
    def test_viewers_fail_at_once_with_a_message(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        for program, name in ((STRIPVIEW, "stripview"), (STRIPBOOK, "stripbook")):
            started = time.monotonic()
            result = subprocess.run(RUN_UNDER + [program], env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=TIMEOUT)
            took = time.monotonic() - started
            self.assertEqual(result.returncode, 1, name)
            last_line = result.stderr.decode().splitlines()[-1]
            self.assertRegex(last_line,
                             r"^%s: cannot (initialise SDL video|open an 800x600 window): \S"
                             % name)
            # A few seconds, or what a memory checker's start-up adds to them.
            self.assertLess(took, 30 if RUN_UNDER else 5, name)


class Screenshots(unittest.TestCase):
    """The pictures in the README are what the programs show."""

    def test_committed_screenshots_are_true(self):
        for name, expected in (("stripview.png", STRIPVIEW_PICTURE),
                               ("stripbook-page1.png", STRIPBOOK_PAGES[0])):
            self.assertEqual(read_png(os.path.join(DOCS, name)), expected, name)


if __name__ == "__main__":
    if not os.environ.get("DISPLAY"):
        sys.exit("viewers_test: needs an X display in DISPLAY (scripts/test.sh starts one)")
    os.makedirs(SCREENSHOTS, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
