"""The viewers under window managers, each on an X server of its own: a
floating one (openbox), with its iconify, desktop switch and close button, and
a tiling one (i3), where the window is made a tile, squeezed beside a second
tile and made fullscreen, so that it is not 800 x 600 and sdl12-compat fits the
picture to it. Classic SDL does not scale, and shows as much of the picture as
the window holds."""

import os
import subprocess
import sys
import tempfile
import time

import viewer_harness
import waiting
from viewer_harness import (STRIPBOOK_PAGES, STRIPVIEW_PICTURE, TIMEOUT, Viewer, ViewerTest,
                            colours, x_env)

I3_CONFIG = "font pango:monospace 8\nfocus_follows_mouse no\n"


class UnderAWindowManager(ViewerTest):
    def test_picture_survives_iconify_and_desktop_switch_and_the_close_button_ends_it(self):
        display = self.private_server(window_manager=True)
        viewer = self.start(viewer_harness.STRIPVIEW, display=display)
        viewer.wait_for_picture(STRIPVIEW_PICTURE)
        # Alt, as it starts a gesture that the window manager takes (Alt+Tab),
        # reaches the window; Tab itself openbox may pass on to it when slow,
        # where it is a key like any other, so Alt is pressed alone here.
        viewer.xdotool("key", "alt")
        self.assertTrue(viewer.still_running_after(0.3), "Alt ended it")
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
        viewer = self.start(viewer_harness.STRIPBOOK, display=display)
        viewer.wait_for_picture(STRIPBOOK_PAGES[0])
        viewer.press_key()
        viewer.wait_for_picture(STRIPBOOK_PAGES[1])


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

    def test_a_tile_beside_another_and_fullscreen_show_the_whole_picture(self):
        viewer = self.tiled(viewer_harness.STRIPVIEW)
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        beside = self.tiled(viewer_harness.STRIPBOOK)  # takes half of the screen
        self.i3_msg("[id=%s] focus" % viewer.window)
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        self.i3_msg("[id=%s] fullscreen enable" % viewer.window)
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        self.assertIsNone(viewer.proc.poll(), "ended without a key press")
        self.assertIsNone(beside.proc.poll(), "ended without a key press")
        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_a_scale_method_the_user_chose_stays(self):
        viewer = self.tiled(viewer_harness.STRIPVIEW,
                            env=dict(os.environ, SDL12COMPAT_SCALE_METHOD="linear"))
        if not viewer.scales():
            self.skipTest("this SDL does not scale")
        ours = len(colours(STRIPVIEW_PICTURE))
        viewer.wait_until(viewer.grab_sized, lambda seen: "" if seen and len(
            colours(seen[2])) > ours else "not smoothed: the picture's colours only")


if __name__ == "__main__":
    viewer_harness.STRIPVIEW, viewer_harness.STRIPBOOK, viewer_harness.XWINDOW = sys.argv[1:4]
    waiting.main()
