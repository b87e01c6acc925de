"""The viewers under a tiling window manager, i3 on an X server of their own:
made a tile, squeezed beside a second tile and made fullscreen, where the
window is not 800 x 600 and sdl12-compat fits the picture to it. The window
must show the whole picture, in the picture's own colours only; classic SDL
does not scale, and shows as much of the picture as the window holds."""

import os
import subprocess
import sys
import tempfile
import time

import viewers_test
import waiting
from viewers_test import STRIPVIEW_PICTURE, TIMEOUT, Viewer, ViewerTest, x_env

I3_CONFIG = "font pango:monospace 8\nfocus_follows_mouse no\n"


def colours(rgb):
    return {rgb[i:i + 3] for i in range(0, len(rgb), 3)}


def white_box(rgb, width):
    """The smallest box (left, top, right, bottom) holding every white pixel."""
    white = [i // 3 for i in range(0, len(rgb), 3) if rgb[i:i + 3] == b"\xff\xff\xff"]
    xs, ys = [i % width for i in white], [i // width for i in white]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def scales(viewer):
    """Whether the viewer runs on sdl12-compat, which fits the picture to its window."""
    with open("/proc/%d/maps" % viewer.proc.pid) as maps:
        return "libSDL2" in maps.read()


class UnderATilingWindowManager(ViewerTest):
    def setUp(self):
        self.display = self.private_server()
        config = tempfile.NamedTemporaryFile("w", suffix=".i3")
        self.addCleanup(config.close)
        config.write(I3_CONFIG)
        config.flush()
        i3 = subprocess.Popen(["i3", "-c", config.name], env=x_env(self.display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(i3.wait)
        self.addCleanup(i3.kill)
        end = time.monotonic() + TIMEOUT
        while self.i3_msg("-t", "get_version").returncode != 0:
            self.assertLess(time.monotonic(), end, "i3 did not start")
            time.sleep(0.05)

    def i3_msg(self, *args):
        return subprocess.run(["i3-msg", *args], env=x_env(self.display), capture_output=True,
                              timeout=TIMEOUT)

    def tiled(self, program, env=None):
        """A viewer, made a tile: it asks for a window of fixed size, which i3 floats."""
        viewer = Viewer(program, display=self.display, env=env)
        self.addCleanup(viewer.stop)
        viewer.wait_for_window()
        self.i3_msg("[id=%s] floating disable" % viewer.window)
        return viewer

    def shown(self, viewer):
        """What the window shows, with its size, once it has stood still."""
        seen, since = None, time.monotonic()
        while True:
            grab = viewer.xwindow("grab", viewer.window).stdout
            if grab != seen:
                seen, since = grab, time.monotonic()
            elif time.monotonic() - since >= viewers_test.STILL_SECONDS:
                break
            time.sleep(0.05)
        _, size, _, rgb = seen.split(b"\n", 3)
        width, height = map(int, size.split())
        return width, height, rgb

    def assert_whole_picture_in_its_colours(self, viewer, expected):
        width, height, rgb = self.shown(viewer)
        if not scales(viewer):
            # Classic SDL keeps its 800 x 600 picture at the window's top left,
            # as much of it as the window holds.
            w, h = min(width, 800), min(height, 600)
            self.assertEqual(b"".join(rgb[3 * width * y:3 * (width * y + w)] for y in range(h)),
                             b"".join(expected[3 * 800 * y:3 * (800 * y + w)] for y in range(h)))
            return
        self.assertLessEqual(colours(rgb), colours(expected),
                             "%d colours in a %dx%d window" % (len(colours(rgb)), width, height))
        # Fitted to the window, the picture keeps its proportions and reaches two
        # opposite edges of it; its white ground shows where it lies.
        left, top, right, bottom = white_box(rgb, width)
        self.assertAlmostEqual((right - left) / (bottom - top), 800 / 600, delta=0.02,
                               msg="the picture at %r in a %dx%d window" % (
                                   (left, top, right, bottom), width, height))
        self.assertTrue((left, right) == (0, width) or (top, bottom) == (0, height),
                        "the picture at %r in a %dx%d window" % (
                            (left, top, right, bottom), width, height))

    def test_a_tile_beside_another_and_fullscreen_show_the_whole_picture(self):
        viewer = self.tiled(viewers_test.STRIPVIEW)
        self.assert_whole_picture_in_its_colours(viewer, STRIPVIEW_PICTURE)
        beside = self.tiled(viewers_test.STRIPBOOK)  # takes half of the screen
        self.i3_msg("[id=%s] focus" % viewer.window)
        self.assert_whole_picture_in_its_colours(viewer, STRIPVIEW_PICTURE)
        self.i3_msg("[id=%s] fullscreen enable" % viewer.window)
        self.assert_whole_picture_in_its_colours(viewer, STRIPVIEW_PICTURE)
        self.assertIsNone(viewer.proc.poll(), "ended without a key press")
        self.assertIsNone(beside.proc.poll(), "ended without a key press")
        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_a_scale_method_the_user_chose_stays(self):
        viewer = self.tiled(viewers_test.STRIPVIEW,
                            env=dict(os.environ, SDL12COMPAT_SCALE_METHOD="linear"))
        if not scales(viewer):
            self.skipTest("this SDL does not scale")
        _, _, rgb = self.shown(viewer)
        self.assertGreater(len(colours(rgb)), len(colours(STRIPVIEW_PICTURE)), "not smoothed")


if __name__ == "__main__":
    (viewers_test.STRIPVIEW, viewers_test.STRIPBOOK, viewers_test.XWINDOW) = sys.argv[1:4]
    waiting.main()
