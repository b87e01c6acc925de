"""The Windows programs under Wine, in the X server named by DISPLAY (or a
private one without it): the
listers' text-mode output, their key wait in a console window of Wine's own,
and the viewers' windows, keys, close requests and output files."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import expected_listings
import viewer_harness
import waiting
from viewer_harness import STRIPBOOK_PAGES, STRIPVIEW_PICTURE, Viewer, ViewerTest, xdotool

WINDOWS_BUILD = XWINDOW = PREFIX = None  # from the command line
TIMEOUT = 60


def wine_env(**extra):
    return dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=", **extra)


def text_mode(listing):
    """What the C run time's text mode makes of a listing on a file or a pipe."""
    return listing.replace(b"\n", b"\r\n")


class Listers(unittest.TestCase):
    def test_listing_to_a_pipe_in_text_mode_without_waiting(self):
        for name, expected in (("striplist", expected_listings.striplist()),
                               ("patternlist", expected_listings.patternlist())):
            with self.subTest(program=name):
                result = subprocess.run(["wine", os.path.join(WINDOWS_BUILD, "listers",
                                                              name + ".exe")],
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        env=wine_env(), timeout=TIMEOUT)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(
                    expected_listings.difference(result.stdout, text_mode(expected)), "")

    def test_in_a_console_it_waits_for_one_key_and_drops_what_follows_it(self):
        # wineconsole gives cmd a console window of its own, which takes keys
        # as any window does. After the lister, cmd reads a line from the same
        # console into a file: what was typed after the key must not be in it.
        program = subprocess.run(["winepath", "-w", os.path.join(WINDOWS_BUILD, "listers",
                                                                 "patternlist.exe")],
                                 env=wine_env(), capture_output=True, text=True,
                                 timeout=TIMEOUT).stdout.strip()
        line_file = os.path.join(PREFIX, "drive_c", "line.txt")
        console = subprocess.Popen(
            ["wineconsole", "cmd", "/c", '%s & set /p line= & echo [%%line%%]> C:\\line.txt'
             % program], env=wine_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(console.wait)
        self.addCleanup(console.kill)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "cmd.exe"],
                               capture_output=True, timeout=TIMEOUT)
        window = found.stdout.split()[0].decode()
        time.sleep(2)
        self.assertIsNone(console.poll(), "ended without a key")
        self.assertFalse(os.path.exists(line_file), "the lister did not wait for a key")
        xdotool("windowfocus", window)
        xdotool("type", "--delay", "30", "kabcdef")  # the key, and more typed after it
        time.sleep(1)
        xdotool("type", "--delay", "30", "xyz")
        xdotool("key", "Return")
        self.assertEqual(waiting.wait_for_end(console, "the console", 20), 0)
        with open(line_file) as line:
            self.assertEqual(line.read().strip(), "[xyz]")


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:  # a process that has just ended
        return ""


def environment(pid):
    """The environment process pid was started with, as /proc gives it."""
    try:
        with open("/proc/%s/environ" % pid, "rb") as f:
            return b"\0" + f.read()
    except OSError:  # a process that has just ended
        return b""


class WindowsViewer(Viewer):
    """A viewer run by Wine, with its output files beside it."""

    # Wine takes seconds to start a program's window and to take a process
    # down, and runs the program in a process of its own, not the one started.
    end_seconds = 20
    busy_still_seconds = 10

    def cpu_seconds(self):
        return None

    def __init__(self, program, env=None):
        self.folder = os.path.dirname(program)
        super().__init__("wine", [program], env=env)

    def wakes_a_second(self, seconds=2):
        """How often the program's threads gave up the processor, a second."""
        name = os.path.basename(self.proc.args[-1])
        # Ours, in this run's Wine prefix: another test command on the machine
        # may run its own at the same time.
        ours = b"\0" + ("WINEPREFIX=%s" % PREFIX).encode() + b"\0"
        pids = [pid for pid in os.listdir("/proc")
                if pid.isdigit() and read("/proc/%s/comm" % pid) == name + "\n" and
                ours in environment(pid)]
        assert len(pids) == 1, "%d processes named %s" % (len(pids), name)

        def switches():
            tasks = "/proc/%s/task" % pids[0]
            return sum(int(line.split()[1]) for task in os.listdir(tasks)
                       for line in read("%s/%s/status" % (tasks, task)).splitlines()
                       if "ctxt_switches" in line)
        before = switches()
        time.sleep(seconds)
        return (switches() - before) / seconds

    def output_files(self):
        return sorted(f for f in ("stdout.txt", "stderr.txt")
                      if os.path.exists(os.path.join(self.folder, f)))


class Viewers(ViewerTest):
    def start_windows(self, name, env=None):
        # A copy of its own, so that its output files are its alone.
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        program = shutil.copy(os.path.join(WINDOWS_BUILD, "viewers", name + ".exe"), folder)
        return self.own(WindowsViewer(program, env or wine_env()))

    def test_stripview_shows_its_picture_and_ends_on_a_key_or_a_close_leaving_no_files(self):
        for ending in ("key", "close"):
            with self.subTest(ending=ending):
                viewer = self.start_windows("stripview")
                viewer.wait_for_window()
                viewer.wait_for_picture(STRIPVIEW_PICTURE)
                if ending == "key":  # asleep until the window has a message
                    self.assertLessEqual(viewer.wakes_a_second(), 3)
                xdotool("key", "shift")
                self.assertTrue(viewer.still_running_after(1), "a lone modifier ended it")
                if ending == "key":
                    viewer.press_key()
                else:
                    viewer.request_close()
                self.assertEqual(viewer.wait_for_exit(), 0)
                self.assertEqual(viewer.output_files(), [])

    def test_stripbook_shows_nine_pages_and_ends_on_the_ninth_press(self):
        viewer = self.start_windows("stripbook")
        viewer.wait_for_window()
        for page, expected in enumerate(STRIPBOOK_PAGES, start=1):
            try:
                viewer.wait_for_picture(expected)
            except AssertionError as error:
                raise AssertionError("page %d: %s" % (page, error)) from None
            self.assertIsNone(viewer.proc.poll(), "ended before its ninth pause")
            viewer.press_key()
        self.assertEqual(viewer.wait_for_exit(), 0)
        self.assertEqual(viewer.output_files(), [])

    def test_a_failed_set_up_leaves_its_message_in_stderr_txt(self):
        viewer = self.start_windows("stripview", wine_env(SDL_VIDEODRIVER="none such"))
        self.assertEqual(viewer.wait_for_exit(), 1)
        self.assertEqual(viewer.output_files(), ["stderr.txt"])
        with open(os.path.join(viewer.folder, "stderr.txt")) as stderr:
            self.assertRegex(stderr.read(), r"^stripview: cannot open an 800x600 window: \S")


if __name__ == "__main__":
    WINDOWS_BUILD, XWINDOW = sys.argv[1], sys.argv[2]
    viewer_harness.XWINDOW = XWINDOW
    server = None
    if not os.environ.get("DISPLAY"):
        server = viewer_harness.XServer(resets=True)
        os.environ["DISPLAY"] = server.display
    work = tempfile.mkdtemp()
    PREFIX = os.path.join(work, "wine")
    subprocess.run(["wineboot", "-i"], env=wine_env(), capture_output=True, timeout=120)
    hold = subprocess.Popen([XWINDOW, "hold"], stdin=subprocess.PIPE)
    try:
        result = waiting.main(exit=False).result
    finally:
        hold.stdin.close()
        hold.wait()
        subprocess.run(["wineserver", "-k"], env=wine_env(), capture_output=True)
        shutil.rmtree(work, ignore_errors=True)
        if server:
            server.stop()
    sys.exit(0 if result.wasSuccessful() else 1)
