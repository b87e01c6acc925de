"""The viewers where their start goes wrong, as real systems make it go
wrong: a display that refuses them, that never answers, that resets when its
last client leaves, or that goes away with standard error closed; Wayland
sockets that are none. Each ends in one true line and status 1, or by the
signal sent, never in a hang or a crash. Every case has displays of its own."""

import itertools
import os
import re
import resource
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
import x_proxy
from viewer_harness import (STRIPBOOK_PAGES, STRIPVIEW_PICTURE, Viewer, ViewerTest, classic,
                            without_display)
from waiting import RUN_UNDER

STRIPVIEW = STRIPBOOK = None  # from the command line
BARE_SDL = None  # a window, one flip, SDL's own wait: nothing of ours


class BrokenStarts(ViewerTest):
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
                    # (Under a memory checker, maybe still starting: the signal
                    # must end it at any moment.)
                    self.assertTrue(viewer.still_running_after(1), "did not wait for the display")
                    viewer.proc.send_signal(sig)
                    self.assertEqual(viewer.wait_for_exit(), -sig)

    def test_a_signal_ignored_at_start_stays_ignored_while_the_window_opens(self):
        # As in a background job of a non-interactive shell: Ctrl-C and the
        # like are none of its business, while it waits for the display too.
        ignored = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
        viewer = self.own(Viewer(STRIPVIEW, display=silent_x_display(self), ignored=ignored,
                                 env=without_display()))
        self.assertTrue(viewer.still_running_after(1), "did not wait for the display")
        for sig in ignored:
            viewer.proc.send_signal(sig)
        self.assertTrue(viewer.still_running_after(0.5), "ended by a signal it was to ignore")

    @unittest.skipIf(RUN_UNDER, "a memory checker needs standard error for its report")
    def test_closed_standard_descriptors_are_held_on_dev_null(self):
        # What the viewer, SDL and Xlib open later (the display's connection,
        # the pipe that takes Xlib's words, SDL's files) must not take those
        # numbers, or a message meant for standard error would land in it;
        # each is held the other way round, so that it still fails as closed.
        for program, first in ((STRIPVIEW, STRIPVIEW_PICTURE), (STRIPBOOK, STRIPBOOK_PAGES[0])):
            with self.subTest(program=os.path.basename(program)):
                server = viewer_harness.XServer()
                self.addCleanup(server.stop)
                viewer = self.own(Viewer(program, display=server.display, closed=(0, 1, 2)))
                viewer.wait_for_window()
                viewer.wait_for_picture(first)
                for fd, mode in ((0, os.O_WRONLY), (1, os.O_RDONLY), (2, os.O_RDONLY)):
                    self.assertEqual(held_on(viewer.proc.pid, fd), ("/dev/null", mode), fd)

    @unittest.skipIf(RUN_UNDER, "a memory checker needs standard error for its report")
    def test_a_display_cut_off_while_the_window_opens_ends_it_with_its_own_line(self):
        # As an ssh -X link that drops: the server's bytes stop at some point
        # of the start, and every connection with them. Xlib's last words went
        # into the pipe that takes what it says, or stood alone.
        server = viewer_harness.XServer()
        self.addCleanup(server.stop)
        for program in (STRIPVIEW, STRIPBOOK):
            name = os.path.basename(program)
            shown = first_budget_that_shows_the_window(server, program)
            # More than the set-up replies of its connections, a few kB each.
            self.assertGreater(shown, 16384, "%s showed a window too soon" % name)
            for budget in (0, shown // 4, shown // 2, shown * 3 // 4, shown * 19 // 20):
                with self.subTest(program=name, cut_after_bytes=budget, of=shown):
                    cut = x_proxy.CutOff(server.display, budget)
                    self.addCleanup(cut.stop)
                    result = waiting.run_briefly([program], stdin=subprocess.DEVNULL, seconds=5,
                                                 env=dict(without_display(), DISPLAY=cut.display))
                    self.assertEqual(result.returncode, 1)
                    lines = result.stderr.decode().splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertRegex(lines[0], r"^%s: cannot open an 800x600 window: " % name)

    @unittest.skipIf(RUN_UNDER, "a memory checker opens descriptors of its own")
    def test_few_free_descriptors_cost_no_start_a_bare_sdl_program_makes(self):
        # Under ulimit -n: the viewer's own descriptors (what takes Xlib's
        # words, the held connection) must not cost it the window, and where
        # SDL itself has too few, it says so.
        if BARE_SDL is None:
            self.skipTest("no bare SDL program (the benchmarks are not built)")
        server = viewer_harness.XServer()
        self.addCleanup(server.stop)
        for limit in (4, 5, 6, 7, 8, 9, 12):
            for earlier in getattr(self, "viewers", []):
                earlier.stop()  # its window would be taken for the bare program's
            bare = shows_a_window(server, BARE_SDL, limit)
            for program, first in ((STRIPVIEW, STRIPVIEW_PICTURE), (STRIPBOOK, STRIPBOOK_PAGES[0])):
                name = os.path.basename(program)
                with self.subTest(program=name, limit=limit, bare_shows_it=bare):
                    viewer = self.own(Viewer(program, display=server.display,
                                             limits={resource.RLIMIT_NOFILE: limit}))
                    # Where the bare program did not show one (at the edge, on
                    # a busy machine, it may miss), the viewer may still.
                    if picture_or_end(viewer, first, must_show=bare):
                        viewer.stop()
                        continue
                    self.assertEqual(viewer.wait_for_exit_quietly(), 1)
                    lines = viewer.said.splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertRegex(lines[0], r"^%s: cannot open an 800x600 window: .*too many "
                                     r"open files: \d+ of the %d descriptors" % (name, limit))

    @unittest.skipIf(RUN_UNDER, "a memory checker needs standard error for its report")
    def test_an_opengl_of_the_users_that_cannot_start_is_told_in_one_line(self):
        # Mesa's loader fails, libGL says why, and the X server refuses the
        # context that follows: Xlib's report would end the program. (Later
        # SDL2, and SDL3, go on without OpenGL and show the picture.)
        server = viewer_harness.XServer()
        self.addCleanup(server.stop)
        broken = {"LIBGL_DRIVERS_PATH": "/nonexistent"}
        for choice, program in itertools.product(
                ({"SDL_RENDER_DRIVER": "opengl"}, {"SDL_FRAMEBUFFER_ACCELERATION": "1"},
                 {"SDL_RENDER_DRIVER": "opengl", "SDL_VIDEODRIVER": "x11"}),
                (STRIPVIEW, STRIPBOOK)):
            name = os.path.basename(program)
            with self.subTest(program=name, **choice):
                viewer = self.own(Viewer(program, display=server.display,
                                         env=dict(without_display(), **broken, **choice)))
                # Classic SDL has no OpenGL at all: the picture, as always.
                if picture_or_end(viewer, STRIPVIEW_PICTURE if program == STRIPVIEW
                                  else STRIPBOOK_PAGES[0], must_show=classic(program)):
                    continue
                self.assertEqual(viewer.wait_for_exit_quietly(), 1)
                lines = viewer.said.splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], r"^%s: cannot open an 800x600 window: OpenGL could "
                                 r"not start \(libGL error: .*/nonexistent/swrast_dri.so" % name)
                self.assertNotIn("; ", lines[0], "more than the first reason")

    @unittest.skipIf(RUN_UNDER, "a memory checker starts threads of its own")
    def test_a_process_limit_leaves_the_picture_or_says_why_it_cannot(self):
        # ulimit -u binds only users other than root; it counts every thread
        # of theirs. Mesa's llvmpipe would wait for ever for the threads the
        # user's LP_NUM_THREADS asks for and the limit refuses.
        server = viewer_harness.XServer()
        self.addCleanup(server.stop)
        user = viewer_harness.user_of_its_own()
        # Other processes of the user's, which take from the same limit.
        for _ in range(2):
            other = subprocess.Popen(["sleep", "600"], preexec_fn=lambda: os.setuid(user.pw_uid))
            self.addCleanup(other.wait)
            self.addCleanup(other.kill)
        refused = (r"OpenGL cannot start its threads \(LP_NUM_THREADS asks for 4, and ulimit -u "
                   r"leaves this user 3 more\)")
        cases = [({}, None), ({"LP_NUM_THREADS": "4"}, None),
                 ({"SDL_RENDER_DRIVER": "opengl"}, None),
                 ({"SDL_FRAMEBUFFER_ACCELERATION": "1"}, None),
                 ({"SDL_RENDER_DRIVER": "opengl", "LP_NUM_THREADS": "3"}, None),
                 ({"SDL_RENDER_DRIVER": "opengl", "LP_NUM_THREADS": "4"}, refused),
                 ({"SDL_FRAMEBUFFER_ACCELERATION": "1", "LP_NUM_THREADS": "4"}, refused),
                 ({"SDL_RENDER_DRIVER": "software", "LP_NUM_THREADS": "4"}, None)]
        for (choice, failure), (program, first) in itertools.product(
                cases, ((STRIPVIEW, STRIPVIEW_PICTURE), (STRIPBOOK, STRIPBOOK_PAGES[0]))):
            name = os.path.basename(program)
            if classic(program):
                failure = None  # it draws without OpenGL whatever is chosen
            with self.subTest(program=name, **choice):
                # The program itself and three threads more: as many as llvmpipe
                # asks for with LP_NUM_THREADS=3, which it then has.
                limit = viewer_harness.threads_of_user(user.pw_uid) + 4
                try:
                    viewer = self.own(Viewer(program, display=server.display, user=user,
                                             env=dict(without_display(), **choice),
                                             limits={resource.RLIMIT_NPROC: limit}))
                except PermissionError:
                    self.skipTest("another user cannot reach the programs where they were built")
                if failure is None:
                    viewer.wait_for_window()
                    viewer.wait_for_picture(first)
                    viewer.stop()  # before the next counts this user's threads
                    continue
                self.assertEqual(viewer.wait_for_exit_quietly(), 1)
                lines = viewer.said.splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], r"^%s: cannot open an 800x600 window: %s" % (
                    name, failure))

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
        for start in range(24):
            program = (STRIPVIEW, STRIPBOOK)[start % 2]
            viewer = self.own(Viewer(program, display=server.display))
            os.sched_setaffinity(viewer.proc.pid, one)
            if not viewer.still_running_after(0.3):
                viewer.wait_for_exit()
                self.fail("start %d of %s ended %s" % (
                    start + 1, os.path.basename(program),
                    waiting.status_text(viewer.proc.returncode)))
            viewer.stop()

    def test_a_server_still_resetting_is_tried_again(self):
        # Its first connections hung up at once, as a server's in the midst of
        # a reset are: classic SDL tries again, as long as its own connection
        # did not stand meanwhile.
        if not classic(STRIPVIEW):
            self.skipTest("sdl12-compat opens the display once, and tries it once")
        server = viewer_harness.XServer()
        self.addCleanup(server.stop)
        for program in (STRIPVIEW, STRIPBOOK):
            with self.subTest(program=os.path.basename(program)):
                display = resetting_x_display(self, server.display, hung_up=2)
                viewer = self.own(Viewer(program, display=display))
                if not viewer.still_running_after(2 * waiting.SLOWER):
                    self.fail("ended %s: %r" % (waiting.status_text(viewer.proc.wait()),
                                                viewer.proc.stderr.read()))
                viewer.stop()


def free_x_socket():
    """The path and number of an X display socket that no server has."""
    folder = "/tmp/.X11-unix"
    os.makedirs(folder, mode=0o1777, exist_ok=True)
    number = next(n for n in range(500, 1000) if not os.path.exists("%s/X%d" % (folder, n))
                  and not os.path.exists("/tmp/.X%d-lock" % n))
    return "%s/X%d" % (folder, number), number


def resetting_x_display(test, display, hung_up):
    """The name of an X display that hangs up its first hung_up connections
    as soon as they have asked, and passes the later ones on to display;
    there until the end of test."""
    path, number = free_x_socket()
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)

    def pass_on(source, sink):
        with source, sink:
            while data := source.recv(65536):
                sink.sendall(data)

    def serve():
        for count in itertools.count():
            try:
                client, _ = listener.accept()
            except OSError:  # closed at the end of the test
                return
            if count < hung_up:
                with client:  # once Xlib has asked: hung up before, it dies by SIGPIPE
                    client.recv(64)
                continue
            real = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            real.connect("/tmp/.X11-unix/X%s" % display.lstrip(":"))
            for source, sink in ((client, real), (real, client)):
                threading.Thread(target=pass_on, args=(source, sink.dup()), daemon=True).start()
    threading.Thread(target=serve, daemon=True).start()
    test.addCleanup(os.unlink, path)
    test.addCleanup(listener.close)
    return ":%d" % number


def window_mapped(server):
    return subprocess.run([viewer_harness.XWINDOW, "find"], capture_output=True,
                          env=viewer_harness.x_env(server.display)).returncode == 0


def maps_a_window(server, proc):
    """Whether proc maps a window on server before it ends; then it is ended,
    and its window waited away (the server takes it once it sees it gone)."""
    try:
        end = time.monotonic() + viewer_harness.WINDOW_SECONDS
        while proc.poll() is None and time.monotonic() < end and not window_mapped(server):
            time.sleep(0.02)
        return proc.poll() is None and window_mapped(server)
    finally:
        proc.kill()
        proc.wait()
        end = time.monotonic() + viewer_harness.WINDOW_SECONDS
        while window_mapped(server):
            assert time.monotonic() < end, "the window stayed after its program"
            time.sleep(0.02)


def picture_or_end(viewer, expected, must_show):
    """True once the viewer shows expected; False if it ends first (SDL may map
    a window before it fails), unless it must show it."""
    try:
        viewer.wait_for_window()
        viewer.wait_for_picture(expected)
        return True
    except (AssertionError, subprocess.CalledProcessError):
        if must_show or viewer.proc.poll() is None:
            raise
        return False


def shows_a_window(server, program, limit):
    """Whether program, under a descriptor limit, maps a window on server."""
    return maps_a_window(server, subprocess.Popen(
        [program], env=dict(without_display(), DISPLAY=server.display),
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))))


def first_budget_that_shows_the_window(server, program):
    """About how many bytes the server sends before program's window is mapped,
    by halving: a stand-in that cuts the link after that many shows it."""
    low, high = 0, 1 << 20
    while high - low > 256:
        middle = (low + high) // 2
        cut = x_proxy.CutOff(server.display, middle)
        try:
            shown = maps_a_window(server, subprocess.Popen(
                [program], env=dict(without_display(), DISPLAY=cut.display),
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        finally:
            cut.stop()
        if shown:
            high = middle
        else:
            low = middle
    return high


def held_on(pid, fd):
    """What descriptor fd of process pid is open on, and for reading or writing;
    None for a closed one."""
    try:
        target = os.readlink("/proc/%d/fd/%d" % (pid, fd))
        with open("/proc/%d/fdinfo/%d" % (pid, fd)) as info:
            flags = int(re.search(r"^flags:\s+([0-7]+)", info.read(), re.M)[1], 8)
    except FileNotFoundError:
        return None
    return target, flags & os.O_ACCMODE


def silent_x_display(test):
    """The name of an X display whose socket takes connections and never
    answers, there until the end of test."""
    path, number = free_x_socket()
    return ":%d" % silent_socket(test, path, number)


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
            # The longest path a socket can have is tried: there is nothing there.
            ("/" + "w" * 106, r"neither DISPLAY nor WAYLAND_DISPLAY names one that answers"),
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


if __name__ == "__main__":
    STRIPVIEW, STRIPBOOK = sys.argv[1:3]
    viewer_harness.STRIPVIEW, viewer_harness.STRIPBOOK, viewer_harness.XWINDOW = sys.argv[1:4]
    BARE_SDL = sys.argv[4] if len(sys.argv) > 4 else None
    waiting.main()
