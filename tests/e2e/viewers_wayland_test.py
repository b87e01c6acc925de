"""The viewers under a Wayland compositor, a headless sway of their own:
natively where SDL has a Wayland driver (sdl12-compat), and through XWayland,
as a GNOME or sway user runs them. Screenshots come from grim, keys from
wtype, close requests from swaymsg; sway tiles the window, so it is not
800 x 600 and sdl12-compat fits the picture to it."""

import json
import os
import pwd
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import viewer_harness
import waiting
from viewer_harness import (HEIGHT, STRIPBOOK_PAGES, STRIPVIEW_PICTURE, TIMEOUT, WIDTH, Viewer,
                            ViewerTest, classic, parse_ppm, status_fields, wakes_a_second)

# No borders or title bars, so that a window's rectangle is its picture.
SWAY_CONFIG = """\
output HEADLESS-1 resolution %dx%d scale %d
xwayland %s
default_border none
default_floating_border none
focus_follows_mouse no
%s
"""


class Sway:
    """A headless sway with a runtime folder of its own, and one long-running
    virtual keyboard: the seat loses its keyboard when a short-lived one
    leaves, and SDL2 then fails at start. sway refuses to run as root, so
    where we are root it runs as nobody (or as user, if given); its sockets
    take us anyway."""

    def __init__(self, xwayland=False, scale=1, rules=(), user=None):
        self.folder = tempfile.mkdtemp(prefix="strips-sway-")
        self.keyboard = None
        if user is None and os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
        if user:
            os.chown(self.folder, user.pw_uid, user.pw_gid)
        os.chmod(self.folder, 0o700)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as out:
            out.write(SWAY_CONFIG % (1024 * scale, 768 * scale, scale,
                                     "enable" if xwayland else "disable",
                                     "\n".join(rules)))
        os.chmod(config, 0o644)

        def as_user():
            if user:
                os.setgroups([])
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)
        self.proc = subprocess.Popen(
            ["sway", "-c", config], preexec_fn=as_user, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env={"PATH": os.environ["PATH"], "HOME": self.folder, "XDG_RUNTIME_DIR": self.folder,
                 "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                 "WLR_RENDERER": "pixman"})
        end = time.monotonic() + TIMEOUT
        while not (self.socket("wayland-") and self.socket("sway-ipc.")):
            if self.proc.poll() is not None or time.monotonic() > end:
                self.stop()
                raise AssertionError("sway did not start")
            time.sleep(0.05)
        self.wayland_display = self.socket("wayland-")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        self.env.update(XDG_RUNTIME_DIR=self.folder, WAYLAND_DISPLAY=self.wayland_display,
                        SWAYSOCK=os.path.join(self.folder, self.socket("sway-ipc.")))
        self.keyboard = subprocess.Popen(["wtype", "-s", "3600000", ""], env=self.env)
        try:
            self.x_display = self.ask_display() if xwayland else ""
        except AssertionError:
            self.stop()
            raise

    def socket(self, prefix):
        names = [n for n in os.listdir(self.folder)
                 if n.startswith(prefix) and not n.endswith(".lock")]
        return names[0] if names else None

    def ask_display(self):
        """The X display of sway's XWayland, as sway gives it to the programs it
        starts. XWayland takes only its own user's clients: ours too, if we are
        another."""
        answer = os.path.join(self.folder, "display")
        user = pwd.getpwuid(os.geteuid()).pw_name
        # (A ";" would end sway's command.)
        self.msg("exec", "xhost +si:localuser:%s >/dev/null || true && printf %%s \"$DISPLAY\" "
                 ">%s.part && mv %s.part %s" % (user, answer, answer, answer))
        end = time.monotonic() + TIMEOUT
        while not os.path.exists(answer):
            if time.monotonic() > end:
                raise AssertionError("sway did not say its X display")
            time.sleep(0.05)
        with open(answer) as display:
            return display.read()

    def msg(self, *args):
        return subprocess.run(["swaymsg", *args], env=self.env, capture_output=True,
                              timeout=TIMEOUT)

    def node_of(self, pid):
        """The tree node of process pid's window, or None."""
        tree = self.msg("-t", "get_tree")
        if tree.returncode != 0:
            return None
        nodes = [json.loads(tree.stdout)]
        while nodes:
            node = nodes.pop()
            if node.get("pid") == pid and node.get("type") in ("con", "floating_con"):
                return node
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def stop(self):
        for proc in (self.keyboard, self.proc):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class WaylandViewer(Viewer):
    """A viewer in sway: natively unless given XWayland's display."""

    def __init__(self, sway, program, x_display="", env=None, **kwargs):
        self.sway = sway
        super().__init__(program, display=x_display, env=dict(sway.env, **(env or {})),
                         **kwargs)

    def wait_for_window(self):
        end = time.monotonic() + viewer_harness.WINDOW_SECONDS
        while self.sway.node_of(self.proc.pid) is None:
            if self.proc.poll() is not None:
                raise AssertionError("viewer ended before its window appeared: %r"
                                     % self.proc.stderr.read())
            if time.monotonic() > end:
                raise AssertionError("no window appeared")
            time.sleep(0.05)
        self.window = self.sway.node_of(self.proc.pid)["id"]

    def command(self, command):
        self.sway.msg("[con_id=%d] %s" % (self.window, command))

    def grab_sized(self):
        node = self.sway.node_of(self.proc.pid)
        if node is None:
            return None
        rect = node["rect"]
        shot = subprocess.run(["grim", "-t", "ppm", "-g", "%(x)d,%(y)d %(width)dx%(height)d"
                               % rect, "-"], env=self.sway.env, capture_output=True,
                              timeout=TIMEOUT)
        return parse_ppm(shot.stdout) if shot.returncode == 0 else None

    def press_key(self):
        self.command("focus")
        subprocess.run(["wtype", "-k", "space"], env=self.sway.env, check=True, timeout=TIMEOUT)

    def request_close(self):
        self.command("kill")


def doubled(rgb):
    """An 800 x 600 picture scaled by two."""
    rows = []
    for y in range(HEIGHT):
        row = rgb[3 * WIDTH * y:3 * WIDTH * (y + 1)]
        wide = b"".join(row[i:i + 3] * 2 for i in range(0, len(row), 3))
        rows += [wide, wide]
    return b"".join(rows)


class SwayTest(ViewerTest):
    def sway(self, **kwargs):
        sway = Sway(**kwargs)
        self.addCleanup(sway.stop)
        return sway

    def start_in(self, sway, program, x_display="", env=None):
        viewer = self.own(WaylandViewer(sway, program, x_display, env))
        viewer.wait_for_window()
        return viewer

    def assert_fails_with(self, proc, seconds, message):
        """proc ends with status 1 within seconds, having written only message."""
        with proc.stdout, proc.stderr:
            self.assertEqual(waiting.wait_for_end(proc, "the viewer", seconds), 1)
            out, err = proc.stdout.read(), proc.stderr.read()
        self.assertEqual(out, b"")
        lines = err.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], message)


class NativeWayland(SwayTest):
    """Viewers on Wayland itself, where SDL can do that."""

    def setUp(self):
        if classic(viewer_harness.STRIPVIEW):
            self.skipTest("classic SDL 1.2 has no Wayland driver")

    def test_a_tile_halved_by_a_second_window_shows_the_whole_picture(self):
        # The second window does not take the focus: the viewer's window is
        # only given a new size. Both are tiles, whatever the compositor would
        # choose for a window of a fixed size (sway 1.10 and later float it).
        sway = self.sway(rules=["no_focus [app_id=stripbook]",
                                'for_window [app_id="^strip"] floating disable'])
        viewer = self.start_in(sway, viewer_harness.STRIPVIEW)
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        # A second window beside it halves its tile.
        beside = WaylandViewer(sway, viewer_harness.STRIPBOOK)
        self.addCleanup(beside.stop)
        beside.wait_for_window()
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        self.assertIsNone(viewer.proc.poll(), "ended without a key press")
        self.assertIsNone(beside.proc.poll(), "ended without a key press")
        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_a_close_request_ends_stripview_and_turns_a_page_of_stripbook(self):
        sway = self.sway()
        viewer = self.start_in(sway, viewer_harness.STRIPVIEW)
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        viewer.request_close()
        self.assertEqual(viewer.wait_for_exit(), 0)
        book = self.start_in(sway, viewer_harness.STRIPBOOK)
        book.wait_for_whole_picture(STRIPBOOK_PAGES[0])
        book.request_close()
        book.wait_for_whole_picture(STRIPBOOK_PAGES[1])

    def test_the_compositor_quitting_or_crashing_ends_the_viewer_with_a_failure(self):
        for program, first in ((viewer_harness.STRIPVIEW, STRIPVIEW_PICTURE),
                               (viewer_harness.STRIPBOOK, STRIPBOOK_PAGES[0])):
            name = os.path.basename(program)
            for ending in ("quits", "crashes"):
                with self.subTest(program=name, compositor=ending):
                    sway = self.sway()
                    viewer = self.start_in(sway, program)
                    viewer.wait_for_whole_picture(first)
                    if ending == "quits":
                        sway.msg("exit")
                    else:
                        sway.proc.send_signal(signal.SIGKILL)
                    self.assert_fails_with(viewer.proc, 5, r"^%s: lost the display: the "
                                           r"Wayland display %s no longer answers$"
                                           % (name, sway.wayland_display))

    def test_floating_it_shows_the_picture_and_at_scale_2_exactly_doubled(self):
        floating = ['for_window [app_id="^strip"] floating enable']
        viewer = self.start_in(self.sway(rules=floating), viewer_harness.STRIPVIEW)
        viewer.wait_for_picture(STRIPVIEW_PICTURE)
        viewer = self.start_in(self.sway(scale=2, rules=floating), viewer_harness.STRIPVIEW)
        expected = doubled(STRIPVIEW_PICTURE)
        viewer.wait_until(viewer.grab_sized, lambda seen: "" if seen == (
            2 * WIDTH, 2 * HEIGHT, expected) else "not the picture doubled: %s" % (
                viewer_harness.whole_picture_difference(seen, STRIPVIEW_PICTURE, True)))
        if viewer_harness.uses_sdl3(viewer.proc.pid):
            # SDL3 can show it at one pixel per output pixel instead, when the
            # user asks for that: the choice stays the user's.
            viewer = self.start_in(self.sway(scale=2, rules=floating), viewer_harness.STRIPVIEW,
                                   env={"SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY": "1"})
            viewer.wait_until(viewer.grab_sized, lambda seen: "" if seen == (
                WIDTH, HEIGHT, STRIPVIEW_PICTURE) else "not the picture 1:1: %s" % (
                    viewer_harness.whole_picture_difference(seen, STRIPVIEW_PICTURE, True)))


    def test_a_paused_viewer_sleeps_until_the_compositor_speaks_in_few_threads(self):
        # SDL 1.2's own wait would look for an event a hundred times a second,
        # and Mesa's software OpenGL would start a thread a core.
        if waiting.RUN_UNDER:
            self.skipTest("a memory checker wakes of its own")
        for program, first in ((viewer_harness.STRIPVIEW, STRIPVIEW_PICTURE),
                               (viewer_harness.STRIPBOOK, STRIPBOOK_PAGES[0])):
            with self.subTest(program=os.path.basename(program)):
                viewer = self.start_in(self.sway(), program)
                viewer.wait_for_whole_picture(first)
                wakes = wakes_a_second(viewer.proc.pid)
                self.assertLessEqual(wakes, 3, "woke %.1f times a second while paused" % wakes)
                threads = int(status_fields(viewer.proc.pid)["Threads"])
                self.assertLessEqual(threads, 4)
                viewer.press_key()
                if program == viewer_harness.STRIPBOOK:
                    viewer.wait_for_whole_picture(STRIPBOOK_PAGES[1])
                else:
                    self.assertEqual(viewer.wait_for_exit(), 0)

    def test_the_users_own_number_of_rendering_threads_stays(self):
        if waiting.RUN_UNDER:
            self.skipTest("a memory checker runs threads of its own")
        viewer = self.start_in(self.sway(), viewer_harness.STRIPVIEW, env={"LP_NUM_THREADS": "6"})
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        self.assertGreaterEqual(int(status_fields(viewer.proc.pid)["Threads"]), 7)

    def test_under_a_process_limit_it_shows_the_picture_or_says_why_it_cannot(self):
        # ulimit -u binds only users other than root, and counts every thread
        # of theirs, sway's too: where we are root, both run as a user of their
        # own. Mesa's llvmpipe would wait for ever for the threads it could
        # not start.
        if waiting.RUN_UNDER:
            self.skipTest("a memory checker starts threads of its own")
        user = viewer_harness.user_of_its_own() if os.geteuid() == 0 else None
        uid = user.pw_uid if user else os.geteuid()
        sway = self.sway(user=user)
        for program, first in ((viewer_harness.STRIPVIEW, STRIPVIEW_PICTURE),
                               (viewer_harness.STRIPBOOK, STRIPBOOK_PAGES[0])):
            name = os.path.basename(program)
            for threads in (None, "8"):
                with self.subTest(program=name, LP_NUM_THREADS=threads):
                    limit = viewer_harness.threads_of_user(uid) + 4
                    try:
                        viewer = self.own(WaylandViewer(
                            sway, program, env={"LP_NUM_THREADS": threads} if threads else {},
                            user=user, limits={resource.RLIMIT_NPROC: limit}))
                    except PermissionError:
                        self.skipTest("another user cannot reach the programs where they were "
                                      "built")
                    if threads is None:
                        viewer.wait_for_window()
                        viewer.wait_for_whole_picture(first)
                        viewer.stop()  # before the next counts this user's threads
                        continue
                    self.assert_fails_with(viewer.proc, 5, r"^%s: cannot open an 800x600 "
                                           r"window: OpenGL cannot start its threads "
                                           r"\(LP_NUM_THREADS asks for 8, and ulimit -u" % name)


class Messages(SwayTest):
    def run_viewer(self, program, env):
        return subprocess.Popen(waiting.RUN_UNDER + [program], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_where_no_window_can_open_on_wayland_one_line_says_why(self):
        sway = self.sway()
        for program in (viewer_harness.STRIPVIEW, viewer_harness.STRIPBOOK):
            name = os.path.basename(program)
            with self.subTest(program=name, case="classic SDL"):
                if not classic(program):
                    self.skipTest("sdl12-compat shows it (NativeWayland)")
                proc = self.run_viewer(program, sway.env)
                self.assert_fails_with(proc, 5, r"^%s: cannot open an 800x600 window: .*this "
                                       "SDL cannot show a window on Wayland: set DISPLAY" % name)
            with self.subTest(program=name, case="no XDG_RUNTIME_DIR"):
                env = {k: v for k, v in sway.env.items() if k != "XDG_RUNTIME_DIR"}
                proc = self.run_viewer(program, env)
                self.assert_fails_with(proc, 5, r"^%s: cannot open an 800x600 window: "
                                       r"no display to show a window on \(" % name)
            with self.subTest(program=name, case="Wayland named, no XDG_RUNTIME_DIR"):
                # As after su: the driver named, the folder that holds its socket not.
                env = {k: v for k, v in sway.env.items() if k != "XDG_RUNTIME_DIR"}
                proc = self.run_viewer(program, dict(env, SDL_VIDEODRIVER="wayland"))
                self.assert_fails_with(proc, 5, r"^%s: cannot open an 800x600 window: "
                                       r"WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, "
                                       r"which is not set$" % name)


class ThroughXWayland(SwayTest):
    def tiled(self, sway, program):
        """A viewer, made a tile: an X window of fixed size, sway floats it."""
        viewer = WaylandViewer(sway, program, sway.x_display)
        self.addCleanup(viewer.stop)
        viewer.wait_for_window()
        viewer.command("floating disable")
        return viewer

    def test_a_tile_beside_another_shows_the_whole_picture_and_a_key_ends_it(self):
        sway = self.sway(xwayland=True)
        viewer = self.tiled(sway, viewer_harness.STRIPVIEW)
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        beside = self.tiled(sway, viewer_harness.STRIPBOOK)
        viewer.wait_for_whole_picture(STRIPVIEW_PICTURE)
        self.assertIsNone(beside.proc.poll(), "ended without a key press")
        viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)

    def test_the_compositor_going_away_ends_the_viewer_with_a_failure(self):
        sway = self.sway(xwayland=True)
        viewer = self.start_in(sway, viewer_harness.STRIPBOOK, sway.x_display)
        viewer.wait_for_whole_picture(STRIPBOOK_PAGES[0])
        sway.msg("exit")
        # Xlib's own message, and its status: which of its two texts depends
        # on whether a read or a write met the closed connection first.
        self.assertEqual(waiting.wait_for_end(viewer.proc, "the viewer", 5), 1)
        self.assertRegex(viewer.proc.stderr.read().decode(),
                         r"on X server|X connection to \S+ broken")


if __name__ == "__main__":
    viewer_harness.STRIPVIEW, viewer_harness.STRIPBOOK, viewer_harness.XWINDOW = sys.argv[1:4]
    waiting.main()
