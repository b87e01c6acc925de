"""The viewers in a bare X server, the one that DISPLAY names or one of their
own: run as real processes, driven by real key presses, pointer events, close
requests and signals, their windows read back pixel for pixel; and without
any display at all."""

import os
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import viewer_harness
import waiting
from viewer_harness import (BOOK_STRIPS, STRIPBOOK_PAGES, STRIPVIEW_PICTURE, TIMEOUT, Viewer,
                            ViewerTest, classic, read_png, write_png, xdotool)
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

    def test_a_display_that_never_answers_leaves_the_signals_their_meaning(self):
        # Opening the window waits as long as the display does; SDL2 takes
        # SIGINT and SIGTERM from its start, and would swallow them meanwhile.
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        displays = [("X", silent_x_display(self), {})]  # (kind, DISPLAY, more variables)
        if not classic(STRIPVIEW):
            displays.append(("Wayland", "", {"WAYLAND_DISPLAY": silent_socket(
                self, os.path.join(folder, "wayland-9"))}))
        for kind, x_display, variables in displays:
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                with self.subTest(display=kind, signal=sig.name):
                    viewer = self.own(Viewer(STRIPVIEW, display=x_display, env=dict(
                        without_display(), **variables)))
                    self.assertTrue(viewer.still_running_after(1.5 * waiting.SLOWER),
                                    "did not wait for the display")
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
                pid, before = viewer.proc.pid, switches(viewer.proc.pid)
                time.sleep(2)
                wakes = (switches(pid) - before) / 2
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


class BrokenStarts(ViewerTest):
    @unittest.skipIf(RUN_UNDER, "a memory checker needs standard error for its report")
    def test_with_standard_error_closed_a_lost_display_ends_it_with_status_1(self):
        # The display's connection must not take descriptor 2: Xlib's last
        # words would go into the broken connection, and kill it by SIGPIPE.
        for program, first in ((STRIPVIEW, STRIPVIEW_PICTURE), (STRIPBOOK, STRIPBOOK_PAGES[0])):
            with self.subTest(program=os.path.basename(program)):
                server = viewer_harness.XServer()
                self.addCleanup(server.stop)
                viewer = self.own(Viewer(program, display=server.display, closed=(2,)))
                viewer.wait_for_window()
                viewer.wait_for_picture(first)
                server.stop()
                self.assertEqual(viewer.wait_for_exit(), 1)

    @unittest.skipIf(RUN_UNDER, "dozens of starts under a memory checker take minutes")
    def test_a_server_that_resets_when_its_last_client_leaves_takes_every_start(self):
        # Each start is the server's only client, and comes right after the
        # one before it left, while the server resets. The race is one of
        # timing: the server, the viewers and two busy processes share one
        # processor, as on a loaded machine, and leave the others alone.
        server = viewer_harness.XServer(resets=True)
        self.addCleanup(server.stop)
        one = {max(os.sched_getaffinity(0))}
        os.sched_setaffinity(server.server.pid, one)
        for _ in range(2):
            busy = subprocess.Popen(["nice", "-n", "19", "sh", "-c", "while :; do :; done"])
            os.sched_setaffinity(busy.pid, one)
            self.addCleanup(busy.wait)
            self.addCleanup(busy.kill)
        for start in range(40):
            program = (STRIPVIEW, STRIPBOOK)[start % 2]
            viewer = self.own(Viewer(program, display=server.display))
            os.sched_setaffinity(viewer.proc.pid, one)
            if not viewer.still_running_after(0.4):
                viewer.wait_for_exit()
                self.fail("start %d of %s ended %s" % (
                    start + 1, os.path.basename(program),
                    waiting.status_text(viewer.proc.returncode)))
            viewer.stop()


def silent_x_display(test):
    """The name of an X display whose socket takes connections and never
    answers, there until the end of test."""
    folder = "/tmp/.X11-unix"
    os.makedirs(folder, mode=0o1777, exist_ok=True)
    number = next(n for n in range(500, 1000) if not os.path.exists("%s/X%d" % (folder, n))
                  and not os.path.exists("/tmp/.X%d-lock" % n))
    return ":%d" % silent_socket(test, "%s/X%d" % (folder, number), number)


def silent_socket(test, path, value=None):
    """A Unix socket at path that takes connections into its queue and never
    answers them; value, or the path, back."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)
    test.addCleanup(os.unlink, path)
    test.addCleanup(listener.close)
    return path if value is None else value


def stand_in_socket(test, path, answer):
    """A Unix socket at path that reads what comes on each connection, sends
    answer back (nothing: hangs up) and closes it; there until the end of test."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)

    def serve():
        while True:
            try:
                client, _ = listener.accept()
            except OSError:  # closed at the end of the test
                return
            with client:
                client.recv(64)
                client.sendall(answer)
    threading.Thread(target=serve, daemon=True).start()
    test.addCleanup(os.unlink, path)
    test.addCleanup(listener.close)
    return path


class RefusedDisplay(ViewerTest):
    def test_a_refusal_is_told_in_one_line_with_the_servers_reason(self):
        # As after su or sudo: a cookie the server does not take, or none.
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        server_cookies, wrong = os.path.join(folder, "server"), os.path.join(folder, "wrong")
        viewer_harness.write_cookie(server_cookies, bytes(range(16)))
        viewer_harness.write_cookie(wrong, bytes(range(16, 32)))
        display = self.private_server(auth=server_cookies)
        cases = [(wrong, r"Invalid MIT-MAGIC-COOKIE-1 key"),
                 (os.path.join(folder, "none"),
                  r"Authorization required, but no authorization protocol specified")]
        for cookies, reason in cases:
            for program in (STRIPVIEW, STRIPBOOK):
                name = os.path.basename(program)
                with self.subTest(cookies=os.path.basename(cookies), program=name):
                    result = waiting.run_briefly(
                        RUN_UNDER + [program], seconds=10 * waiting.SLOWER,
                        stdin=subprocess.DEVNULL,
                        env=dict(without_display(), DISPLAY=display, XAUTHORITY=cookies))
                    self.assertEqual(result.returncode, 1)
                    lines = result.stderr.decode().splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertEqual(lines[0], "%s: cannot open an 800x600 window: no display to "
                                     "show a window on (the X display %s refused the connection: "
                                     "%s; check XAUTHORITY, or that xhost lets this user in)"
                                     % (name, display, reason))


class WaylandSocketsThatAreNone(ViewerTest):
    """What WAYLAND_DISPLAY may name that SDL2 would die of: asked first."""

    def test_each_is_named_in_one_line_with_status_1(self):
        if classic(STRIPVIEW):
            self.skipTest("classic SDL 1.2 tries no Wayland display")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        x_server = self.private_server()
        cases = [  # (what WAYLAND_DISPLAY names, the reason the line gives)
            (stand_in_socket(self, os.path.join(folder, "hangs-up"), b""),
             r"the Wayland display /\S+/hangs-up hangs up unanswered"),
            (stand_in_socket(self, os.path.join(folder, "garbles"), b"\x01" * 24),
             r"WAYLAND_DISPLAY names /\S+/garbles, which is not a Wayland display"),
            # The X server hangs up on what is no X connection set-up to it.
            ("/tmp/.X11-unix/X%s" % x_server[1:],
             r"the Wayland display /tmp/.X11-unix/X\d+ hangs up unanswered"),
            ("/" + "w" * 120,
             r"WAYLAND_DISPLAY names a socket path of 121 bytes, and one can have at most 107"),
        ]
        for name, reason in cases:
            for program in (STRIPVIEW, STRIPBOOK):
                with self.subTest(name=name[-20:], program=os.path.basename(program)):
                    result = waiting.run_briefly(
                        RUN_UNDER + [program], seconds=10 * waiting.SLOWER,
                        stdin=subprocess.DEVNULL, env=dict(without_display(), WAYLAND_DISPLAY=name))
                    self.assertEqual(result.returncode, 1)
                    lines = result.stderr.decode().splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertRegex(lines[0], r"^%s: cannot open an 800x600 window: no display to "
                                     r"show a window on \(%s\)$" % (os.path.basename(program),
                                                                   reason))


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
                try:
                    viewer.wait_for_window()
                    # Once its picture stands still, the viewer has shown what it will.
                    viewer.wait_for_picture(first)
                except AssertionError as error:
                    if viewer.proc.poll() is None:
                        raise
                    said = str(error)  # with the message, if it ended before its window came
                else:
                    viewer.stop()
                    continue
                self.assertEqual(viewer.proc.returncode, 1)
                self.assertRegex(said + "\n" + viewer.proc.stderr.read().decode(),
                                 r"\b%s: cannot draw on this screen: .*10 a colour channel" % name)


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


class Screenshots(unittest.TestCase):
    """The pictures in the README are what the programs show."""

    def test_committed_screenshots_are_true(self):
        for name, expected in (("stripview.png", STRIPVIEW_PICTURE),
                               ("stripbook-page1.png", STRIPBOOK_PAGES[0])):
            self.assertEqual(read_png(os.path.join(DOCS, name)), expected, name)


if __name__ == "__main__":
    STRIPVIEW, STRIPBOOK, XWINDOW, SCREENSHOTS, DOCS = sys.argv[1:6]
    viewer_harness.STRIPVIEW, viewer_harness.STRIPBOOK, viewer_harness.XWINDOW = sys.argv[1:4]
    if not os.environ.get("DISPLAY"):
        sys.exit("viewers_x_test: needs an X display in DISPLAY (scripts/test.sh starts one)")
    server = None
    if RUN_UNDER:
        # The checked run goes beside the plain one, which has DISPLAY to itself.
        server = viewer_harness.XServer()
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
