"""The listers' final key read under a real pseudo-terminal."""

import fcntl
import os
import resource
import select
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest

STRIPLIST, PATTERNLIST = sys.argv[1], sys.argv[2]
TIMEOUT = 20


def pending_input(fd):
    """Bytes typed at the terminal that nobody has read yet."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def take_terminal():
    """In the child: make standard input the controlling terminal; dump no core."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class Session:
    """A program run with a fresh pseudo-terminal as its controlling terminal."""

    def __init__(self, program):
        self.master, self.slave = os.openpty()
        self.mode_before = termios.tcgetattr(self.slave)
        self.output = b""
        self.proc = subprocess.Popen(
            [program], stdin=self.slave, stdout=self.slave, stderr=self.slave,
            start_new_session=True,
            preexec_fn=take_terminal)

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            if not select.select([self.master], [], [], left)[0]:
                break
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.output += chunk

    def read_until(self, text):
        end = time.monotonic() + TIMEOUT
        while text not in self.output and time.monotonic() < end:
            self.read_for(0.2)
        return text in self.output

    def type(self, keys):
        os.write(self.master, keys)

    def wait(self):
        return self.proc.wait(timeout=TIMEOUT)

    def mode(self):
        return termios.tcgetattr(self.slave)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)


class KeyRead(unittest.TestCase):
    def start(self, program=STRIPLIST, closing=b"*** 5120 "):
        session = Session(program)
        self.addCleanup(session.close)
        self.assertTrue(session.read_until(closing), "listing not visible before the wait")
        return session

    def test_waits_for_one_key_without_echo(self):
        for program, closing in ((STRIPLIST, b"\r\n5120 : 4 3 4 3 4 3 \r\n*** 5120 "),
                                 (PATTERNLIST, b"\r\n 25 : 0 1 2 3 2 3 ")):
            session = self.start(program, closing)
            session.read_for(1.0)
            self.assertIsNone(session.proc.poll(), "did not wait for a key")
            self.assertTrue(session.output.endswith(closing), "wrote more after the listing")
            lflag = session.mode()[3]
            self.assertEqual(lflag & (termios.ECHO | termios.ICANON), 0)

            session.type(b"k")
            self.assertEqual(session.wait(), 0)
            session.read_for(0.2)
            self.assertTrue(session.output.endswith(closing), "the key was echoed")
            self.assertEqual(session.mode(), session.mode_before)

    def test_multibyte_keys_count_as_one_and_leave_nothing_behind(self):
        for key in (b"\x1b[A", b"\x1bOP", b"\x1b[15~", "é".encode()):
            session = self.start()
            session.type(key)
            self.assertEqual(session.wait(), 0, key)
            self.assertEqual(pending_input(session.slave), 0, key)
            self.assertEqual(session.mode(), session.mode_before, key)

    def test_interrupted_wait_restores_terminal_and_dies_of_the_signal(self):
        cases = ((b"\x03", None, signal.SIGINT),
                 (b"\x1c", None, signal.SIGQUIT),
                 (None, signal.SIGTERM, signal.SIGTERM),
                 (None, signal.SIGHUP, signal.SIGHUP))
        for keys, sent, expected in cases:
            session = self.start()
            if keys:
                session.type(keys)
            else:
                session.proc.send_signal(sent)
            self.assertEqual(session.wait(), -expected, expected.name)
            self.assertEqual(session.mode(), session.mode_before, expected.name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
