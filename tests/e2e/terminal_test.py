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


class Terminal:
    """A fresh pseudo-terminal, and what has been read from its master side."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.mode_before = termios.tcgetattr(self.slave)
        self.output = b""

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

    def mode(self):
        return termios.tcgetattr(self.slave)

    def in_key_mode(self):
        return self.mode()[3] & (termios.ECHO | termios.ICANON) == 0

    def wait_for_key_mode(self):
        end = time.monotonic() + TIMEOUT
        while not self.in_key_mode() and time.monotonic() < end:
            time.sleep(0.05)
        return self.in_key_mode()

    def close(self):
        os.close(self.master)
        os.close(self.slave)


class Session(Terminal):
    """A program run with the pseudo-terminal as its controlling terminal."""

    def __init__(self, program):
        super().__init__()
        self.proc = subprocess.Popen(
            [program], stdin=self.slave, stdout=self.slave, stderr=self.slave,
            start_new_session=True, preexec_fn=take_terminal)

    def wait(self):
        return self.proc.wait(timeout=TIMEOUT)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        super().close()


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
            self.assertTrue(session.in_key_mode())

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


class StopAndContinue(unittest.TestCase):
    """Ctrl-Z under a job-control shell, then fg."""

    def test_ctrl_z_gives_the_shell_a_normal_terminal_and_fg_waits_again(self):
        terminal = Terminal()
        report_r, report_w = os.pipe()
        command_r, command_w = os.pipe()
        shell = subprocess.Popen(
            [sys.executable, os.path.join(os.path.dirname(__file__), "job_shell.py"), STRIPLIST,
             str(report_w), str(command_r)],
            stdin=terminal.slave, stdout=terminal.slave, stderr=terminal.slave,
            start_new_session=True, pass_fds=(report_w, command_r))
        os.close(report_w)
        os.close(command_r)
        reports = os.fdopen(report_r)
        commands = os.fdopen(command_w, "w", buffering=1)

        def clean_up():
            shell.kill()
            shell.wait()
            terminal.close()
            reports.close()
            commands.close()
        self.addCleanup(clean_up)

        self.assertTrue(terminal.read_until(b"*** 5120 "), terminal.output[-300:])
        self.assertTrue(terminal.wait_for_key_mode(), "never entered key mode")

        terminal.type(b"\x1a")  # Ctrl-Z
        self.assertEqual(reports.readline().strip(), "stopped")
        self.assertEqual(terminal.mode(), terminal.mode_before)

        commands.write("fg\n")
        self.assertTrue(terminal.wait_for_key_mode(), "did not take key mode back after fg")

        terminal.type(b"k")
        self.assertEqual(reports.readline().strip(), "exited 0")
        self.assertEqual(terminal.mode(), terminal.mode_before)
        self.assertEqual(shell.wait(timeout=TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
