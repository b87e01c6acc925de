"""The listers' key wait as a user meets it: typed into an interactive shell with
job control on a pseudo-terminal, stopped, continued, killed, put in the
background, run under timeout and in front of a real pager."""

import fcntl
import os
import re
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest

import waiting
from terminal_test import (KEY_MODE_OFF, MOST_OUTPUT, Terminal, cost_over, still_on,
                           take_terminal)
from waiting import END_SECONDS, QUIET_SECONDS

STRIPLIST, PATTERNLIST = sys.argv[1], sys.argv[2]
TIMEOUT = 10


SHELLS = {
    # -b: report jobs that end at once, not at the next prompt
    "bash": (["bash", "--norc", "--noprofile", "-i"], "set +o history -b"),
    # dash, unlike bash, leaves the terminal as a stopped job left it
    "dash": (["dash", "-i"], "true"),
}


def process_state(pid):
    """The state letter of process pid, or None once it is reaped: the shell
    may reap it at any moment, also between two reads."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


class Shell(Terminal):
    """An interactive shell on a terminal of its own, with job control, driven
    by typing."""

    def __init__(self, name="bash"):
        super().__init__()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        env = {"PATH": os.environ["PATH"], "HOME": os.environ.get("HOME", "/"),
               "TERM": "xterm", "PS1": "$ ", "LESSHISTFILE": "-", "LANG": "C.UTF-8"}
        command, setup = SHELLS[name]
        self.proc = subprocess.Popen(
            command, stdin=self.slave, stdout=self.slave, stderr=self.slave, env=env,
            start_new_session=True, preexec_fn=take_terminal)
        self.marks = 0
        self.seen = 0  # how much of the output earlier expectations used up
        self.run(setup)

    def expect(self, pattern, quiet=QUIET_SECONDS, seconds=TIMEOUT, settled=None):
        """The first match of the regular expression pattern in the output not
        used up yet, or an assertion error with the output's tail: once the
        output has been quiet for quiet seconds or seconds have passed, or at
        once when more has come than any listing holds, or when settled says
        why no more can come."""
        end = time.monotonic() + seconds
        last_change, length = time.monotonic(), len(self.output)
        while True:
            match = re.compile(pattern).search(self.output, self.seen)
            if match:
                self.seen = match.end()
                return match
            now = time.monotonic()
            if len(self.output) != length:
                last_change, length = now, len(self.output)
            reason = settled() if settled and now - last_change > 0.2 else ""
            if (now > end or now - last_change > quiet or reason
                    or len(self.output) - self.seen > MOST_OUTPUT):
                raise AssertionError("%r never came%s; the terminal shows %r"
                                     % (pattern, reason and ", and " + reason,
                                        self.output[-400:]))
            self.read_for(0.1)

    def run(self, command):
        """Types command, then waits until the shell has run it and is back."""
        self.marks += 1
        self.type(command.encode() + b'; echo "@@$((%d + 0))"\r' % self.marks)
        self.expect(rb"@@%d\r\n" % self.marks)

    def value(self, command):
        """What command prints, with the shell back at its prompt."""
        self.marks += 1
        self.type(b'echo "<<$(%s)>>$((%d + 0))"\r' % (command.encode(), self.marks))
        return self.expect(rb"<<(.*)>>%d\r\n" % self.marks).group(1)

    def terminal_settings(self):
        return self.value("stty -g")

    def job_waits_for_key(self):
        """True once a job has the terminal in key mode (at bash's prompt
        readline, too, turns echo and line editing off, but keeps flow
        control); an assertion error at once if the job in front has set
        another mode."""
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            if os.tcgetpgrp(self.master) != self.proc.pid:  # a job is in front
                on = still_on(self.mode())
                if not on:
                    return True
                if len(on) < len(KEY_MODE_OFF):
                    raise AssertionError("the job in front set another mode than key mode: "
                                         "%s still on" % " and ".join(on))
            time.sleep(0.05)
        return False

    def start_job(self, command, closing):
        """Types command, then waits for closing to show and the job to wait
        for its key; fails at once if it waits without having shown closing."""
        self.type(command.encode() + b"\r")
        self.expect(re.escape(closing), settled=lambda: (
            "the job waits for its key" if os.tcgetpgrp(self.master) != self.proc.pid and
            self.in_key_mode() else ""))
        if not self.job_waits_for_key():
            raise AssertionError("never entered key mode")
        self.job = os.tcgetpgrp(self.master)  # the job's leader: the lister itself

    def kill_job(self):
        """kill %1, and an assertion error unless the job then ends, by SIGTERM."""
        started = self.seen
        self.type(b"kill %1\r")
        end = time.monotonic() + END_SECONDS
        while process_state(self.job) not in (None, "Z") and time.monotonic() < end:
            time.sleep(0.05)
        self.run("true")  # bash tells of the ended job by the next prompt at the latest
        if b"Terminated" not in self.output[started:]:
            raise AssertionError("the job did not end by SIGTERM; the terminal shows %r"
                                 % self.output[started:][-300:])

    def press_key_for_job(self):
        """Types the job's key, and waits for the prompt: what is typed while the
        job still waits is discarded with the key."""
        self.read_for(0.2)
        self.seen = len(self.output)  # the prompt to wait for is a new one
        self.type(b"k")
        self.expect(rb"\$ $")

    def status_of_last_command(self):
        return int(self.value("echo $?"))

    def close(self):
        waiting.end_session(self.proc.pid)  # the shell and every job it started
        self.proc.wait()
        super().close()


class JobControl(unittest.TestCase):
    def setUp(self):
        self.use_shell("bash")

    def use_shell(self, name):
        self.shell = Shell(name)
        self.addCleanup(self.shell.close)
        self.normal = self.shell.terminal_settings()

    def assert_terminal_normal(self):
        self.assertEqual(self.shell.terminal_settings(), self.normal)

    def test_stopped_with_ctrl_z_then_killed(self):
        self.shell.start_job(STRIPLIST, b"*** 5120 ")
        self.shell.type(b"\x1a")
        self.shell.expect(rb"Stopped")
        self.assert_terminal_normal()
        self.shell.kill_job()
        self.assert_terminal_normal()

    def test_in_the_background_waits_at_no_cost_then_killed(self):
        self.shell.type(STRIPLIST.encode() + b" &\r")
        self.shell.expect(re.escape(b"*** 5120 "))
        time.sleep(0.3)  # into its wait
        self.shell.job = int(self.shell.value("echo $!"))
        wakeups, cpu = cost_over(self.shell.job, 2)
        self.assertLess(wakeups, 20, "a job in the background wakes too often")
        self.assertLess(cpu, 0.05, "a job in the background costs processor time")
        self.shell.kill_job()
        self.assert_terminal_normal()

    def test_killed_in_the_background_leaves_the_terminal_to_the_job_in_front(self):
        # The job in front, as a pager or an editor would, has the terminal in
        # raw mode while the lister behind it is killed: that mode must stay.
        self.shell.start_job(STRIPLIST, b"*** 5120 ")
        self.shell.type(b"\x1a")
        self.shell.expect(rb"Stopped")
        self.shell.run("bg")
        # (Inside $(...), where the shell's jobs are not known by number.)
        gone = "grep -qs '^State:.[^Z]' /proc/%d/status || break" % self.shell.job
        mode = self.shell.value("stty raw -echo; a=$(stty -g); kill %d; for i in $(seq 40); do %s; "
                                "sleep 0.05; done; b=$(stty -g); stty sane; echo $a $b"
                                % (self.shell.job, gone))
        in_front, after = mode.split()
        self.assertIn(process_state(self.shell.job), (None, "Z"), "the lister did not end")
        self.assertEqual(after, in_front, "the killed lister changed the terminal's mode")

    def test_timeout_in_a_script_ends_it(self):
        started = time.monotonic()
        self.shell.type(b"bash -c 'timeout 2 %s; echo \"[$?]\"'\r" % STRIPLIST.encode())
        self.shell.expect(rb"\[124\]", quiet=6)  # timeout's 2 s pass in silence
        self.assertLess(time.monotonic() - started, 6)
        self.assert_terminal_normal()

    def test_two_rounds_of_ctrl_z_and_fg(self):
        for shell in SHELLS:
            with self.subTest(shell=shell):
                self.use_shell(shell)
                self.shell.start_job(STRIPLIST, b"*** 5120 ")
                for _ in range(2):
                    self.shell.type(b"\x1a")
                    self.shell.expect(rb"Stopped")
                    self.assert_terminal_normal()
                    self.shell.type(b"fg\r")
                    self.assertTrue(self.shell.job_waits_for_key(),
                                    "not back in key mode after fg")
                self.shell.press_key_for_job()
                self.assertEqual(self.shell.status_of_last_command(), 0)
                self.assert_terminal_normal()

    def test_stopped_from_elsewhere_then_fg(self):
        self.shell.start_job(STRIPLIST, b"*** 5120 ")
        os.killpg(os.tcgetpgrp(self.shell.master), signal.SIGSTOP)
        self.shell.expect(rb"Stopped")
        self.shell.type(b"fg\r")
        self.shell.expect(re.escape(STRIPLIST.encode()) + rb"\r\n")
        self.assertTrue(self.shell.job_waits_for_key(), "not back in key mode after fg")
        self.shell.press_key_for_job()
        self.assertEqual(self.shell.status_of_last_command(), 0)
        self.assert_terminal_normal()

    def test_in_front_of_a_pager_in_either_order(self):
        # Who reaches the terminal first: the lister, or the pager.
        for command in ("%s | (sleep 0.5; less)" % PATTERNLIST,
                        "(sleep 0.5; %s) | less" % PATTERNLIST):
            with self.subTest(command=command):
                self.shell.type(command.encode() + b"\r")
                self.shell.expect(rb" 20 : 0 1 2 3 1 0 ")
                time.sleep(0.7)
                self.shell.type(b"q")  # one q quits less
                self.assertEqual(self.shell.status_of_last_command(), 0)
                self.assert_terminal_normal()


if __name__ == "__main__":
    waiting.main()
