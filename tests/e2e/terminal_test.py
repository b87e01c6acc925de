"""The listers' final key read under a real pseudo-terminal: a program started as
the session leader of its own terminal, keys typed at the master side."""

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

import expected_listings
import waiting
from waiting import END_SECONDS, QUIET_SECONDS

STRIPLIST, PATTERNLIST = sys.argv[1], sys.argv[2]
# Never more on the screen than the longer listing and a little.
MOST_OUTPUT = 2 * len(expected_listings.striplist())


def listing_of(program):
    return {STRIPLIST: expected_listings.striplist(),
            PATTERNLIST: expected_listings.patternlist()}[program]


def pending_input(fd):
    """Bytes typed at the terminal that nobody has read yet, a line not ended
    by Enter included (a terminal in line mode counts only whole lines)."""
    mode = termios.tcgetattr(fd)
    raw = list(mode)
    raw[3] &= ~termios.ICANON
    termios.tcsetattr(fd, termios.TCSANOW, raw)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, mode)


# What key mode turns off: line editing and echo, and flow control.
KEY_MODE_OFF = ((3, "ICANON"), (3, "ECHO"), (0, "IXON"))


def still_on(mode):
    """Which of the flags that key mode turns off are on in mode."""
    return [name for field, name in KEY_MODE_OFF if mode[field] & getattr(termios, name)]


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
        """True once text is on the screen; False once the output has paused
        for QUIET_SECONDS or grown past any listing without it."""
        while text not in self.output and len(self.output) < MOST_OUTPUT:
            before = len(self.output)
            self.read_for(QUIET_SECONDS)
            if len(self.output) == before:
                break
        return text in self.output

    def read_listing(self, expected, proc=None):
        """Reads the screen until it shows the listing expected, or fails at
        the first difference: at once if the program (proc) has ended or
        waits for its key, having written all it will before that."""
        def settled():
            if proc is not None and proc.poll() is not None:
                return "the program has ended " + waiting.status_text(proc.returncode)
            return "the program waits for its key" if self.in_key_mode() else ""
        self.output, difference = waiting.read_listing(
            self.master, waiting.on_a_terminal(expected), self.output, settled=settled)
        if difference:
            raise AssertionError("on the terminal: " + difference)

    def type(self, keys):
        os.write(self.master, keys)

    def mode(self):
        return termios.tcgetattr(self.slave)

    def in_key_mode(self):
        return not still_on(self.mode())

    def wait_for_key_mode(self, proc=None):
        """"" once the terminal is in key mode, else why not: at once if the
        program (proc) has ended or has set the terminal to another mode."""
        end = time.monotonic() + END_SECONDS
        while not self.in_key_mode():
            if proc is not None and proc.poll() is not None:
                return "the program ended %s" % waiting.status_text(proc.returncode)
            mode = self.mode()
            if mode != self.mode_before and still_on(mode):
                return "the program set another mode than key mode: %s still on" % (
                    " and ".join(still_on(mode)))
            if time.monotonic() > end:
                return "never entered key mode"
            time.sleep(0.02)
        return ""

    def close(self):
        os.close(self.master)
        os.close(self.slave)


class Session(Terminal):
    """A program run in a session of its own with the pseudo-terminal as its
    controlling terminal (or, with controlling False, as a terminal that is not
    its controlling one), with the signals in ignored set to be ignored, as
    nohup does, and the terminal's mode first changed by set_mode; with
    blocking False, it is left non-blocking, as an earlier program may leave it."""

    def __init__(self, program, ignored=(), controlling=True, command=None,
                 set_mode=lambda mode: None, blocking=True):
        super().__init__()
        os.set_blocking(self.slave, blocking)  # what every program on it then shares
        mode = termios.tcgetattr(self.slave)
        set_mode(mode)
        termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        self.mode_before = termios.tcgetattr(self.slave)

        def child_setup():
            if controlling:
                take_terminal()
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for sig in ignored:
                signal.signal(sig, signal.SIG_IGN)
        self.proc = subprocess.Popen(
            command or [program], stdin=self.slave, stdout=self.slave, stderr=self.slave,
            start_new_session=True, preexec_fn=child_setup)
        self.pid = self.proc.pid  # the lister's own, unless a command runs it

    def wait(self):
        return waiting.wait_for_end(self.proc, os.path.basename(self.proc.args[0]))

    def still_waiting_after(self, seconds):
        """True when the program is still running, its terminal in key mode,
        after seconds."""
        self.read_for(seconds)
        return self.proc.poll() is None and self.in_key_mode()

    def close(self):
        waiting.end_session(self.proc.pid)
        self.proc.wait()
        super().close()


class KeyRead(unittest.TestCase):
    def start(self, program=STRIPLIST, ignored=()):
        session = Session(program, ignored)
        self.addCleanup(session.close)
        session.read_listing(listing_of(program), session.proc)
        self.assertEqual(session.wait_for_key_mode(session.proc), "")
        return session

    def test_waits_for_one_key_without_echo(self):
        for program, closing in ((STRIPLIST, b"\r\n5120 : 4 3 4 3 4 3 \r\n*** 5120 "),
                                 (PATTERNLIST, b"\r\n 25 : 0 1 2 3 2 3 ")):
            session = self.start(program)
            session.read_for(1.0)
            self.assertIsNone(session.proc.poll(), "did not wait for a key")
            self.assertTrue(session.output.endswith(closing), "wrote more after the listing")

            session.type(b"k")
            self.assertEqual(session.wait(), 0)
            session.read_for(0.2)
            self.assertTrue(session.output.endswith(closing), "the key was echoed")
            self.assertEqual(session.mode(), session.mode_before)

    def test_a_key_is_one_key_however_its_bytes_arrive(self):
        # (bytes typed, each after this many seconds); nothing may be left for the shell.
        shapes = (b"\x1b[A", b"\x1bOP", b"\x1b[15~", b"\x1b[1;5C", b"\x1b[[A", b"\x1bx",
                  "\u00e9".encode(), "\u20ac".encode(), "\U0001d11e".encode())
        cases = [(key, gap) for key in shapes for gap in (0, 0.15)] + [
            (b"\x13", 0), (b"\x11", 0)]  # Ctrl-S and Ctrl-Q are keys too
        for key, gap in cases:
            with self.subTest(key=key, gap=gap):
                session = self.start()
                for i in range(len(key)):
                    if i and gap:
                        time.sleep(gap)
                    session.type(key[i:i + 1])
                self.assertEqual(session.wait(), 0)
                self.assertEqual(pending_input(session.slave), 0)
                self.assertEqual(session.mode(), session.mode_before)

    def test_escape_alone_ends_the_wait(self):
        session = self.start()
        session.type(b"\x1b")
        self.assertEqual(session.wait(), 0)
        self.assertEqual(session.mode(), session.mode_before)

    def test_keys_typed_ahead_do_not_reach_the_shell(self):
        session = Session(STRIPLIST)
        self.addCleanup(session.close)
        session.type(b"abc")  # before the listing is done
        self.assertTrue(session.read_until(b"*** 5120 "))
        self.assertEqual(session.wait(), 0)
        self.assertEqual(pending_input(session.slave), 0)

    def test_interrupted_wait_restores_terminal_and_dies_of_the_signal(self):
        # (key typed or signal sent); every signal that ends a program by default.
        cases = [(b"\x03", signal.SIGINT), (b"\x1c", signal.SIGQUIT)] + [
            (None, sig) for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM,
                                    signal.SIGHUP, signal.SIGUSR1, signal.SIGUSR2,
                                    signal.SIGALRM, signal.SIGPIPE, signal.SIGVTALRM,
                                    signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ,
                                    signal.SIGPOLL)] + [
            (None, sig) for sig in range(signal.SIGRTMIN, signal.SIGRTMAX + 1)]
        for keys, sig in cases:
            with self.subTest(signal=sig.name if hasattr(sig, "name") else sig, keys=keys):
                session = self.start(PATTERNLIST)
                if keys:
                    session.type(keys)
                else:
                    session.proc.send_signal(sig)
                self.assertEqual(session.wait(), -sig)
                self.assertEqual(session.mode(), session.mode_before)

    def test_a_signal_ignored_at_start_stays_ignored(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                session = self.start(ignored=(sig,))
                session.proc.send_signal(sig)
                time.sleep(0.3)
                self.assertIsNone(session.proc.poll(), "ended by an ignored signal")
                self.assertTrue(session.in_key_mode())
                session.type(b"k")
                self.assertEqual(session.wait(), 0)
                self.assertEqual(session.mode(), session.mode_before)


def cost(pid):
    """(wake-ups, processor seconds) of process pid so far."""
    with open("/proc/%d/status" % pid) as status:
        switches = sum(int(line.split()[1]) for line in status
                       if line.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")))
    return switches, waiting.cpu_seconds(pid)


def cost_over(pid, seconds):
    """(wake-ups, processor seconds) of process pid over the next seconds."""
    before = cost(pid)
    time.sleep(seconds)
    after = cost(pid)
    return after[0] - before[0], after[1] - before[1]


class KeyReadCases(unittest.TestCase):
    """The key wait where it is easy to get wrong: run from a script, on a
    terminal that is not the controlling one, paste, and what waiting costs."""

    def start(self, **kwargs):
        session = Session(PATTERNLIST, **kwargs)
        self.addCleanup(session.close)
        session.read_listing(expected_listings.patternlist(), session.proc)
        self.assertEqual(session.wait_for_key_mode(session.proc), "")
        return session

    def test_run_from_a_script_one_key_ends_it(self):
        # sh runs it in its own process group: the lister leads no group.
        command = ["sh", "-c", '"$0"; echo "[done $?]"', PATTERNLIST]
        session = self.start(command=command)
        session.read_for(0.3)
        self.assertNotIn(b"[done", session.output, "did not wait for a key")
        session.type(b"k")
        self.assertTrue(session.read_until(b"[done 0]"), session.output[-100:])
        self.assertEqual(session.wait(), 0)
        self.assertEqual(session.mode(), session.mode_before)

    def test_a_terminal_that_is_not_the_controlling_one(self):
        # It cannot send signals: its interrupt and quit keys end the program as
        # the signals would; its suspend key is a key like any other.
        def intr_is_ctrl_x(mode):
            mode[6][termios.VINTR] = b"\x18"

        def no_signal_keys(mode):
            mode[3] &= ~termios.ISIG

        def as_found(mode):
            pass
        cases = [  # (mode, keys typed, exit status)
            (as_found, b"k", 0), (as_found, b"\x03", -signal.SIGINT),
            (as_found, b"\x1c", -signal.SIGQUIT), (as_found, b"\x1a", 0),
            (intr_is_ctrl_x, b"\x18", -signal.SIGINT), (intr_is_ctrl_x, b"\x03", 0),
            (no_signal_keys, b"\x03", 0)]
        for set_mode, keys, status in cases:
            with self.subTest(mode=set_mode.__name__, keys=keys):
                session = self.start(controlling=False, set_mode=set_mode)
                self.assertTrue(session.still_waiting_after(0.3), "did not wait for a key")
                session.type(keys)
                self.assertEqual(session.wait(), status)
                self.assertEqual(session.mode(), session.mode_before)
                self.assertEqual(pending_input(session.slave), 0)

    def test_an_interrupt_key_ignored_at_start_stays_ignored(self):
        session = self.start(controlling=False, ignored=(signal.SIGINT,))
        session.type(b"\x03")
        self.assertTrue(session.still_waiting_after(0.3), "ended by an ignored interrupt")
        session.type(b"k")
        self.assertEqual(session.wait(), 0)

    def test_a_paste_is_discarded_however_it_arrives(self):
        # As a terminal emulator writes a paste: 128 bytes at a time, apart. A
        # short one, and one of 2.6 KB that goes on for a second, each piece
        # within the 0.1 s of quiet that ends the discard.
        for pieces, gap in ((12, 0.01), (20, 0.05)):
            with self.subTest(pieces=pieces, gap=gap):
                session = self.start()
                session.type(b"k")
                for _ in range(pieces):
                    time.sleep(gap)
                    session.type(b"echo pasted; " * 10)
                self.assertEqual(session.wait(), 0)
                self.assertEqual(pending_input(session.slave), 0)
                self.assertEqual(session.mode(), session.mode_before)

    def test_a_terminal_left_non_blocking_shows_the_whole_listing_and_stays_so(self):
        session = Session(STRIPLIST, blocking=False)
        self.addCleanup(session.close)
        time.sleep(0.3)  # the terminal's buffer has long been full
        session.read_listing(listing_of(STRIPLIST), session.proc)
        self.assertEqual(session.wait_for_key_mode(session.proc), "")
        session.type(b"k")
        self.assertEqual(session.wait(), 0)
        self.assertFalse(os.get_blocking(session.slave), "the terminal's flags were changed")

    def test_one_key_ends_it_at_once_and_a_stream_that_never_stops_does_not_hold_it(self):
        session = self.start()
        session.type(b"k")
        started = time.monotonic()
        self.assertEqual(session.wait(), 0)
        self.assertLess(time.monotonic() - started, 0.5, "one key did not end it at once")

        session = self.start()
        session.type(b"k")
        started = time.monotonic()
        while session.proc.poll() is None and time.monotonic() - started < 6:
            session.type(b"x")
            time.sleep(0.02)
        self.assertIsNotNone(session.proc.poll(), "held for ever by input that never stops")
        self.assertLess(time.monotonic() - started, 3.5)
        self.assertEqual(session.wait(), 0)

    def test_waiting_for_the_rest_of_a_key_costs_nothing(self):
        session = self.start()
        session.type(b"\x1b[1;")  # a key begun: the rest may take half a second
        time.sleep(0.05)
        wakeups, cpu = cost_over(session.pid, 0.3)
        self.assertLess(wakeups, 10)
        self.assertLess(cpu, 0.05)
        self.assertEqual(session.wait(), 0)



class InputNotATerminal(unittest.TestCase):
    """The listing on a terminal's screen, standard input something else."""

    def start(self, program, stdin, **kwargs):
        screen = Terminal()
        self.addCleanup(screen.close)
        proc = subprocess.Popen([program], stdin=stdin, stdout=screen.slave, **kwargs)
        self.addCleanup(proc.wait)
        self.addCleanup(proc.kill)
        return screen, proc

    def test_closed_input_ends_at_once(self):
        for program in (STRIPLIST, PATTERNLIST):
            screen, proc = self.start(program, None, preexec_fn=lambda: os.close(0))
            screen.read_listing(listing_of(program))
            self.assertEqual(waiting.wait_for_end(proc), 0, program)

    def test_takes_exactly_one_byte_of_piped_input(self):
        for program in (STRIPLIST, PATTERNLIST):
            read_end, write_end = os.pipe()
            os.write(write_end, b"xyz")
            os.close(write_end)
            screen, proc = self.start(program, read_end)
            screen.read_listing(listing_of(program))
            self.assertEqual(waiting.wait_for_end(proc), 0, program)
            self.assertEqual(os.read(read_end, 10), b"yz", program)
            os.close(read_end)

    def test_waits_on_an_open_pipe_even_a_non_blocking_one(self):
        for non_blocking in (False, True):
            with self.subTest(non_blocking=non_blocking):
                read_end, write_end = os.pipe()
                os.set_blocking(read_end, not non_blocking)
                screen, proc = self.start(PATTERNLIST, read_end)
                os.close(read_end)
                screen.read_listing(listing_of(PATTERNLIST))
                wakeups, cpu = cost_over(proc.pid, 0.5)
                self.assertIsNone(proc.poll(), "ended before any input arrived")
                self.assertLess(wakeups, 10, "waiting on the pipe costs wake-ups")
                self.assertLess(cpu, 0.05, "waiting on the pipe costs processor time")
                os.write(write_end, b"q")
                self.assertEqual(waiting.wait_for_end(proc), 0)
                os.close(write_end)


if __name__ == "__main__":
    waiting.main()
