"""The viewers in a bare X server, the one that DISPLAY names or, without one,
a private one: run as real processes, driven by real key presses, pointer events, close
requests and signals, their windows read back pixel for pixel; and without
any display at all."""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import viewer_harness
import x_proxy
import waiting
from viewer_harness import (BOOK_STRIPS, STRIPBOOK_PAGES, STRIPVIEW_PICTURE, TIMEOUT, Viewer,
                            ViewerTest, read_png, status_fields, wakes_a_second, write_png,
                            without_display, xdotool)
from waiting import RUN_UNDER

# The programs, the window tool and the folders, from the command line.
STRIPVIEW = STRIPBOOK = XWINDOW = SCREENSHOTS = DOCS = None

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

    def test_an_empty_sdl_videodriver_opens_the_window_as_usual(self):
        viewer = self.start(STRIPVIEW, env=dict(os.environ, SDL_VIDEODRIVER=""))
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

    def test_a_page_comes_back_unchanged_after_being_covered(self):
        viewer = self.start(STRIPBOOK)
        viewer.wait_for_picture(STRIPBOOK_PAGES[0])
        viewer.press_key()
        viewer.wait_for_picture(STRIPBOOK_PAGES[1])
        for _ in range(2):
            viewer.xwindow("cover", viewer.window)
            viewer.wait_for_picture(STRIPBOOK_PAGES[1])
        viewer.press_key()
        viewer.wait_for_picture(STRIPBOOK_PAGES[2])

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


def mapped(pid, name):
    with open("/proc/%d/maps" % pid) as maps:
        return name in maps.read()


class Paused(ViewerTest):
    """A paused viewer sleeps until the display speaks, and is cheap to keep."""

    def setUp(self):
        if RUN_UNDER:
            self.skipTest("a memory checker wakes and takes memory of its own")

    def test_a_paused_viewer_sleeps_in_one_thread_and_little_memory(self):
        for program, first in ((STRIPVIEW, STRIPVIEW_PICTURE), (STRIPBOOK, STRIPBOOK_PAGES[0])):
            with self.subTest(program=os.path.basename(program)):
                viewer = self.start(program)
                viewer.wait_for_picture(first)
                pid = viewer.proc.pid
                wakes = wakes_a_second(pid)
                self.assertLessEqual(wakes, 3, "woke %.1f times a second while paused" % wakes)
                # No OpenGL stack to show a software surface (under sdl12-compat).
                fields = status_fields(pid)
                self.assertLessEqual(int(fields["Threads"]), 4)
                self.assertFalse(mapped(pid, "libGLX"), "OpenGL is loaded")
                if not mapped(pid, "libasan"):  # whose shadow memory counts too
                    self.assertLessEqual(int(fields["VmHWM"].split()[0]), 25 * 1024)
                # Still woken by a key.
                viewer.press_key()
                if program == STRIPBOOK:
                    viewer.wait_for_picture(STRIPBOOK_PAGES[1])
                else:
                    self.assertEqual(viewer.wait_for_exit(), 0)

    def test_the_users_own_choice_of_rendering_stays(self):
        # Either choice alone brings OpenGL back under sdl12-compat.
        for choice in ({"SDL_RENDER_DRIVER": "opengl"}, {"SDL_FRAMEBUFFER_ACCELERATION": "1"}):
            with self.subTest(choice=choice):
                viewer = self.start(STRIPVIEW, env=dict(os.environ, **choice))
                viewer.wait_for_picture(STRIPVIEW_PICTURE)
                if not viewer.scales():
                    self.skipTest("classic SDL 1.2 draws no other way")
                self.assertTrue(mapped(viewer.proc.pid, "libGLX"), "OpenGL was not used as asked")
                viewer.press_key()
                self.assertEqual(viewer.wait_for_exit(), 0)

    def test_a_held_key_turns_one_page_however_often_it_repeats(self):
        # The X server repeats a held key as a release and a press at one
        # moment; here 100 times a second after 0.25 s, some 175 repeats a hold.
        display = self.private_server()
        subprocess.run(["xset", "r", "on", "r", "rate", "250", "100"], env=dict(
            os.environ, DISPLAY=display), check=True, timeout=TIMEOUT)
        viewer = self.start(STRIPBOOK, display=display)
        viewer.wait_for_picture(STRIPBOOK_PAGES[0])
        for page, key in enumerate(("a", "space", "Return", "x", "Escape", "1"), start=1):
            xdotool("keydown", key, display=display)
            try:
                time.sleep(2)
            finally:
                xdotool("keyup", key, display=display)
            try:
                viewer.wait_for_picture(STRIPBOOK_PAGES[page])
            except AssertionError as error:
                raise AssertionError("after hold %d, of %r: %s" % (page, key, error)) from None

    def test_a_held_key_turns_one_page_when_its_repeats_come_apart(self):
        # On a loaded machine a repeat's release may be read before its press
        # has come; here each such press comes 50 ms after its release.
        display = self.private_server()
        subprocess.run(["xset", "r", "on", "r", "rate", "250", "30"], env=dict(
            os.environ, DISPLAY=display), check=True, timeout=TIMEOUT)
        proxy = x_proxy.SplitRepeats(display)
        self.addCleanup(proxy.stop)
        viewer = self.start(STRIPBOOK, display=proxy.display)
        viewer.wait_for_picture(STRIPBOOK_PAGES[0])
        xdotool("keydown", "a", display=display)
        try:
            time.sleep(1.5)
        finally:
            xdotool("keyup", "a", display=display)
        viewer.wait_for_picture(STRIPBOOK_PAGES[1])


class DeepScreen(ViewerTest):
    def test_a_30_bit_screen_shows_the_picture_or_is_refused_with_a_message(self):
        # sdl12-compat converts to the screen's 10 bits a channel; classic SDL
        # cannot, and the viewer says so instead of showing a black window
        # (which may be mapped for a moment before that).
        display = self.private_server(depth=30)
        viewers = ((STRIPVIEW, "stripview", STRIPVIEW_PICTURE),
                   (STRIPBOOK, "stripbook", STRIPBOOK_PAGES[0]))
        # Under a memory checker one will do: both open the screen alike, and
        # a black window takes the slowed-down program seconds to show.
        for program, name, first in viewers[:1] if RUN_UNDER else viewers:
            with self.subTest(program=name):
                viewer = self.own(Viewer(program, display=display))
                try:
                    try:
                        viewer.wait_for_window()
                    except subprocess.CalledProcessError:
                        # SDL2 may put a first window of the screen's depth
                        # away for another; the program still runs to show it.
                        if viewer.proc.poll() is not None:
                            raise
                        viewer.window = None
                        viewer.wait_for_window()
                    # Once its picture stands still, the viewer has shown what it will.
                    viewer.wait_for_picture(first)
                except (AssertionError, subprocess.CalledProcessError) as error:
                    # A window refused may vanish while xdotool focuses it, its
                    # program still ending.
                    try:
                        viewer.proc.wait(timeout=waiting.END_SECONDS)
                    except subprocess.TimeoutExpired:
                        raise error from None
                    said = str(error)  # with the message, if it ended before its window came
                else:
                    viewer.stop()
                    continue
                self.assertEqual(viewer.proc.returncode, 1)
                self.assertRegex(said + "\n" + viewer.proc.stderr.read().decode(),
                                 r"\b%s: cannot draw on this screen: .*10 a colour channel" % name)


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
                              "%s %s; status=$?; stty -g >%s; echo \"[status $status]\"; sleep 60"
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


class DesktopEntries(ViewerTest):
    def test_window_class_is_the_name_of_the_programs_desktop_file(self):
        """A taskbar finds a window's menu entry, name and icon by its class."""
        for program in (STRIPVIEW, STRIPBOOK):
            name = os.path.basename(program)
            with self.subTest(name):
                viewer = self.start(program)
                found = subprocess.run(
                    ["xdotool", "search", "--all", "--classname", "--class", "^%s$" % name],
                    capture_output=True, text=True, timeout=TIMEOUT)
                self.assertIn(viewer.window, found.stdout.split())
                entry = os.path.join(DOCS, os.pardir, "cmake", "desktop", name + ".desktop")
                with open(entry) as text:
                    self.assertIn("\nStartupWMClass=%s\n" % name, text.read())


class Screenshots(unittest.TestCase):
    """The pictures in the README are what the programs show."""

    def test_committed_screenshots_are_true(self):
        for name, expected in (("stripview.png", STRIPVIEW_PICTURE),
                               ("stripbook-page1.png", STRIPBOOK_PAGES[0])):
            self.assertEqual(read_png(os.path.join(DOCS, name)), expected, name)


if __name__ == "__main__":
    STRIPVIEW, STRIPBOOK, XWINDOW, SCREENSHOTS, DOCS = sys.argv[1:6]
    viewer_harness.STRIPVIEW, viewer_harness.STRIPBOOK, viewer_harness.XWINDOW = sys.argv[1:4]
    server = None
    if RUN_UNDER or not os.environ.get("DISPLAY"):
        # The checked run goes beside the plain one, which has DISPLAY to itself;
        # with no display at all (a build chroot), the run brings its own, one
        # that resets when its last client leaves, as the test command's does.
        server = viewer_harness.XServer(resets=True)
        os.environ["DISPLAY"] = server.display
    if RUN_UNDER:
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
