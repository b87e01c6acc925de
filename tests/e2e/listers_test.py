"""The console listers, run as real processes: exact output, input and write errors."""

import os
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import expected_listings
import waiting
from waiting import RUN_UNDER

STRIPLIST, PATTERNLIST = sys.argv[1], sys.argv[2]


class ExactOutput(unittest.TestCase):
    def test_striplist_bytes(self):
        expected = expected_listings.striplist()
        self.assertEqual(len(expected), 101411)
        status, _, error = waiting.run_listing([STRIPLIST], expected)
        self.assertEqual(status, 0)
        self.assertEqual(error, b"")

    def test_striplist_landmarks(self):
        _, output, _ = waiting.run_listing([STRIPLIST], expected_listings.striplist())
        lines = output.decode().split("\n")
        self.assertEqual(lines[0], "")
        self.assertEqual(lines[1], "  1 : 0 1 0 1 0 1 ")
        self.assertEqual(lines[5], "  5 : 0 1 0 1 2 0 ")
        self.assertEqual(lines[999], "999 : 0 4 3 2 1 3 ")
        self.assertEqual(lines[1000], "1000 : 0 4 3 2 1 4 ")
        for v in range(1, 5):
            self.assertEqual(lines[1024 * v + 1], "%d : %d 0 1 0 1 0 " % (1024 * v + 1, v))
        self.assertEqual(lines[5120], "5120 : 4 3 4 3 4 3 ")
        self.assertEqual(lines[5121], "*** 5120 ")

    def test_patternlist_bytes(self):
        expected = expected_listings.patternlist()
        self.assertEqual(expected.count(b"\n"), 25)
        self.assertTrue(expected.endswith(b"25 : 0 1 2 3 2 3 "))
        status, _, error = waiting.run_listing([PATTERNLIST], expected)
        self.assertEqual(status, 0)
        self.assertEqual(error, b"")

    def test_arguments_change_nothing(self):
        for program, expected in ((STRIPLIST, expected_listings.striplist()),
                                  (PATTERNLIST, expected_listings.patternlist())):
            status, _, _ = waiting.run_listing([program, "--help", "-x", "5", ""], expected)
            self.assertEqual(status, 0, program)


class OutputNotOnAScreen(unittest.TestCase):
    def test_ends_once_written_without_reading_input(self):
        # A listing sent to a file or a pipe waits for no key, and leaves the input alone.
        for program in (STRIPLIST, PATTERNLIST):
            script = '"$@" >/dev/null; cat'
            result = waiting.run_briefly(["sh", "-c", script, "sh", *RUN_UNDER, program],
                                         input=b"xyz\n")
            self.assertEqual(result.returncode, 0, program)
            self.assertEqual(result.stdout, b"xyz\n", program)


class NonBlockingOutput(unittest.TestCase):
    def test_a_pipe_that_does_not_block_gets_the_whole_listing(self):
        # Made so by its maker for both ends; its reader comes late, once the
        # pipe has long been full.
        for program, expected in ((STRIPLIST, expected_listings.striplist()),
                                  (PATTERNLIST, expected_listings.patternlist())):
            with self.subTest(program=os.path.basename(program)):
                read_end, write_end = os.pipe2(os.O_NONBLOCK)
                proc = subprocess.Popen(RUN_UNDER + [program], stdin=subprocess.DEVNULL,
                                        stdout=write_end, stderr=subprocess.PIPE)
                os.close(write_end)
                time.sleep(0.3)
                os.set_blocking(read_end, True)
                with os.fdopen(read_end, "rb") as out:
                    _, difference = waiting.read_listing(out.fileno(), expected,
                                                         to_the_end=True)
                self.assertEqual(difference, "")
                self.assertEqual(waiting.wait_for_end(proc), 0)
                self.assertEqual(proc.stderr.read(), b"")
                proc.stderr.close()


class OutputInBlocks(unittest.TestCase):
    @unittest.skipIf(RUN_UNDER, "counts the program's own writes")
    def test_a_terminal_gets_the_listing_in_as_few_writes_as_a_pipe(self):
        def writes_to(stdout):
            with tempfile.NamedTemporaryFile() as log:
                waiting.run_briefly(["strace", "-o", log.name, "-e", "trace=write", STRIPLIST],
                                    stdin=subprocess.DEVNULL, stdout=stdout)
                return sum(1 for line in open(log.name) if line.startswith("write(1,"))
        master, slave = os.openpty()
        try:
            reader = threading.Thread(target=lambda: drain(master), daemon=True)
            reader.start()
            on_a_terminal = writes_to(slave)
        finally:
            os.close(slave)
        on_a_pipe = writes_to(subprocess.PIPE)
        self.assertLessEqual(on_a_pipe, 30)
        self.assertLessEqual(on_a_terminal, on_a_pipe + 3)


def drain(fd):
    """Reads fd until its other side has closed, so that no write blocks."""
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.close(fd)


class WriteErrors(unittest.TestCase):
    def test_a_failed_write_is_reported_with_its_reason(self):
        # (what runs the program, where its output goes, the reason reported)
        cases = [([], "/dev/full", "No space left on device")]
        # LeakSanitizer cannot work under a tracer; the other runs check for leaks.
        traced_env = dict(os.environ,
                          ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        if not RUN_UNDER:
            first_write_fails = ["strace", "-o", "/dev/null", "-e", "inject=write:error=EIO:when=1"]
            cases += [
                # Only the first write fails; stdio has forgotten why by the final flush.
                (first_write_fails, "/dev/null", "Input/output error"),
                # Every later write fails too, for another reason: the first counts.
                (first_write_fails, "/dev/full", "Input/output error"),
            ]
        for wrapper, target, reason in cases:
            for program, name in ((STRIPLIST, "striplist"), (PATTERNLIST, "patternlist")):
                with self.subTest(program=name, target=target, wrapper=wrapper[:1]), \
                        open(target, "wb") as out:
                    result = waiting.run_briefly(wrapper + RUN_UNDER + [program], stdout=out,
                                                 stdin=subprocess.DEVNULL,
                                                 env=traced_env if wrapper else None)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr.decode(),
                                     "%s: cannot write standard output: %s\n" % (name, reason))

    def test_closed_standard_descriptors_fail_as_closed(self):
        # Held on /dev/null against whatever opens a file later, but still
        # failing as closed ones: no listing written is no success.
        for program, name in ((STRIPLIST, "striplist"), (PATTERNLIST, "patternlist")):
            for closed in ((1,), (0, 1)):
                with self.subTest(program=name, closed=closed):
                    result = waiting.run_briefly(
                        RUN_UNDER + [program], stdin=subprocess.DEVNULL,
                        preexec_fn=lambda: [os.close(fd) for fd in closed])
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr.decode(), "%s: cannot write standard "
                                     "output: Bad file descriptor\n" % name)

    def read_three_lines_then_close(self, ignore_sigpipe):
        def child_setup():
            if ignore_sigpipe:
                signal.signal(signal.SIGPIPE, signal.SIG_IGN)
        proc = subprocess.Popen(RUN_UNDER + [STRIPLIST], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, preexec_fn=child_setup)
        # The first three lines, read as they arrive: a program that writes its
        # listing elsewhere fails here, not in a read for ever.
        head = b""
        try:
            while head.count(b"\n") < 3:
                if not select.select([proc.stdout], [], [], waiting.QUIET_SECONDS)[0]:
                    raise AssertionError("no listing for %d s; it has %r" % (
                        waiting.QUIET_SECONDS, head))
                chunk = os.read(proc.stdout.fileno(), 65536)
                if not chunk:
                    raise AssertionError("the listing ended at %r" % head)
                head += chunk
            head = head[:head.index(b"\n", head.index(b"\n", 1) + 1) + 1]
        except AssertionError:
            proc.kill()
            raise
        finally:
            proc.stdout.close()
            status = waiting.wait_for_end(proc)
            error = proc.stderr.read()
            proc.stderr.close()
        return head, status, error

    def test_closed_pipe_ends_quietly(self):
        head, status, error = self.read_three_lines_then_close(ignore_sigpipe=False)
        self.assertEqual(head, b"\n  1 : 0 1 0 1 0 1 \n  2 : 0 1 0 1 0 2 \n")
        self.assertEqual(status, -signal.SIGPIPE)
        self.assertEqual(error, b"")

    def test_closed_pipe_with_sigpipe_ignored_ends_quietly_with_failure(self):
        _, status, error = self.read_three_lines_then_close(ignore_sigpipe=True)
        self.assertEqual(status, 1)
        self.assertEqual(error, b"")


if __name__ == "__main__":
    waiting.main()
